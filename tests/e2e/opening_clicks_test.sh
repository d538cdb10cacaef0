#!/usr/bin/env bash
# The mouse is not read while the opening runs, and clicks made then do not reach the betting menu,
# in the real window under Xvfb: help switched off on the welcome screen, "Play Game", two clicks on
# the place of "$.25" while the card backs and the credits are up, Esc to end the song, then only
# "1 Ticket" on the menu. The menu must still wait for a wager (a forgotten click bought nothing):
# "Quit" then ends the game with the bankroll untouched and help saved as off.
set -euo pipefail
talvo=$1
talvo_data=$2
work=$(mktemp -d)
xvfb_pid=""
talvo_pid=""
cleanup() {
  [ -n "$talvo_pid" ] && kill "$talvo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
bin=$(dirname "$talvo")
cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"

source "$(dirname "$0")/x11_helpers.sh"
start_xvfb 261 300

(cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window
sleep 1.5
click() { xdotool mousemove "$(at_x "$1")" "$(at_y "$2")"; sleep 0.15; xdotool click 1; sleep 0.35; }

fails=0
click 322 229  # "Help On" becomes "Help Off"
click 322 253  # "Play Game": the opening starts
click 203 62   # where "$.25" will be, while the card backs and the credits are up
sleep 1
click 203 62
xdotool key Escape  # read once the song starts, after the credits' four aces
sleep 7
import -window root "$work/menu.png"
# The default scheme's menu: the screen 42 (#55AA55) around the card table.
check_pixel "$work/menu.png" 10 175 '#55AA55' "the betting menu is up"
click 305 62   # "1 Ticket": with no wager chosen the menu stays
click 305 182  # "Quit"

set +e
for _ in $(seq 1 50); do kill -0 "$talvo_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$talvo_pid" 2>/dev/null; then
  echo "FAIL talvo is still running after Quit (a click from the opening chose a wager?)"
  kill -TERM "$talvo_pid"
  fails=$((fails + 1))
fi
wait "$talvo_pid"
code=$?
set -e
talvo_pid=""
[ "$code" -eq 0 ] || { echo "talvo exited with $code"; fails=$((fails + 1)); }

line=$("$talvo_data" dump "$work/TALVO.DAT" | head -n 1)
echo "record 1: $line"
bankroll=$(echo "$line" | cut -f 4)
help=$(echo "$line" | cut -f 6)
if [ "$bankroll" = "100" ]; then echo "ok   nothing was bought"; else
  echo "FAIL bankroll $bankroll: a click made during the opening bought a ticket"
  fails=$((fails + 1)); fi
if [ "$help" = "1" ]; then echo "ok   help saved as off"; else
  echo "FAIL help saved as $help"; fails=$((fails + 1)); fi
[ "$fails" -eq 0 ]
