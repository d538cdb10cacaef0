#!/usr/bin/env bash
# The mouse is not read while the opening runs, and clicks made then do not reach the betting menu,
# in the real window under Xvfb: help switched off on the welcome screen, "Play Game", two clicks on
# the place of "$.25" while the card backs and the credits are up, Esc to end the song, then only
# "1 Ticket" on the menu. The menu must still wait for a wager (a forgotten click bought nothing):
# "Quit" then ends the game with the bankroll untouched and help saved as off.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
start_game

fails=0
click 322 229  # "Help On" becomes "Help Off"
click 322 253  # "Play Game": the opening starts
wait_credits
press_at 203 62  # where "$.25" will be, while the card backs and the credits are up
# A second later (the opening turns an ace a second; the screen is not to take either click).
sleep 1
press_at 203 62
xdotool key Escape  # read once the song starts, after the credits' four aces
wait_menu
import -window root "$work/menu.png"
# The default scheme's menu: the screen 42 (#55AA55) around the card table.
check_pixel "$work/menu.png" 10 175 '#55AA55' "the betting menu is up"
click 305 62   # "1 Ticket": with no wager chosen the menu stays
click 305 182  # "Quit"

wait_for_quit "a click from the opening chose a wager?"

line=$(saved_record)
echo "record 1: $line"
bankroll=$(echo "$line" | cut -f 4)
help=$(echo "$line" | cut -f 6)
if [ "$bankroll" = "100" ]; then echo "ok   nothing was bought"; else
  echo "FAIL bankroll $bankroll: a click made during the opening bought a ticket"
  fails=$((fails + 1)); fi
if [ "$help" = "1" ]; then echo "ok   help saved as off"; else
  echo "FAIL help saved as $help"; fails=$((fails + 1)); fi
[ "$fails" -eq 0 ]
