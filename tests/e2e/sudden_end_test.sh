#!/usr/bin/env bash
# A game that ends without Quit, in the real window under Xvfb, keeps what its last change showed:
# - a deal ("$.25", "1 Ticket", a card of each suit, Ctrl+T, Enter on the banner), then SIGKILL on
#   the betting menu: record 1 holds the bankroll the deal left, saved as it was paid;
# - "Options", "Reset", then SIGKILL: record 1 holds $0.00;
# - saves refused once the game has started (the lock made a folder): the first is told in the
#   "Sorry" window, the next one says nothing;
# - "$.25" and "1 Ticket" bought, then the X server ended by its PID while the card grid waits:
#   talvo saves what Quit saves (the bankroll less the ticket, which no save along the way keeps:
#   only a deal's payout is), says so in one line of its own instead of Xlib's "X connection to
#   ... broken", and exits 0 within five seconds.
# Each start has the shipped files and switches help off on the welcome screen (saved at once).
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
shots=${TALVO_E2E_SHOTS:-$work}

fails=0
check() {  # WHAT GOT EXPECTED
  if [ "$2" = "$3" ]; then echo "ok   $1: $2"; else
    echo "FAIL $1: $2, expected $3"; fails=$((fails + 1)); fi
}

# start_talvo: the shipped data files copied in afresh, talvo started on our Xvfb, on to the menu.
start_talvo() {
  cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  (cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  wait_welcome
  to_betting_menu
}

# kill_talvo: SIGKILL, nothing of the game's runs after it.
kill_talvo() {
  kill -KILL "$talvo_pid"
  wait "$talvo_pid" 2>/dev/null || true
  talvo_pid=""
}

start_xvfb

# --- A deal, then SIGKILL ------------------------------------------------------------------------
start_talvo
click 203 62   # "$.25"
click 305 62   # "1 Ticket"
click 80 25    # 2 of hearts
click 161 39   # 3 of clubs
click 242 53   # 4 of diamonds
click 323 67   # 5 of spades
xdotool key ctrl+t
wait_results   # the draw turns the four cards one second apart, then the results and the banner
xdotool key Return
wait_menu      # the betting menu again, with the new bankroll
import -window root "$shots/killed_after_deal.png"
kill_talvo
line=$(saved_record)
echo "record 1 after the deal and SIGKILL: $line"
check_one_quarter_ticket "$(echo "$line" | cut -f 4)"
check "help after SIGKILL" "$(echo "$line" | cut -f 6)" 1

# --- Reset, then SIGKILL -------------------------------------------------------------------------
start_talvo
click 203 182  # "Options"
click 171 263  # "Reset"
# Its save, as the game makes it along the way (a game that saved only at Quit never gets there).
until=$(deadline_in 10)
while [ "$(saved_record | cut -f 4)" != 0 ] && before_deadline "$until"; do sleep 0.05; done
import -window root "$shots/killed_after_reset.png"
kill_talvo
check "bankroll after Reset and SIGKILL" "$(saved_record | cut -f 4)" 0

# --- Saves refused once the game has started: told once ------------------------------------------
cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
(cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window
wait_welcome
# The start's try of a save has passed; from now on every save is refused (its lock is a folder).
rm -f "$work/TALVO.DAT.lock"
mkdir "$work/TALVO.DAT.lock"
click 322 229  # "Help Off": its save is refused, and the "Sorry" window says so
wait_screen 10 440 75 '#AAAA55' || true
import -window root "$shots/refused_told.png"
check "the Sorry window's band (beside its word) over the welcome screen" \
  "$(pixel_colour "$shots/refused_told.png" 440 75)" '#AAAA55'
xdotool key Return
wait_screen 10 300 75 '#FFFFFF' || true  # the window closed, the welcome screen's board again
wait_still || true
click 322 229  # "Help On": refused again, and nothing more is said
# A window that should not come would be up at once: a second for it to show.
sleep 1
import -window root "$shots/refused_again.png"
check "the welcome screen's board, no window" \
  "$(pixel_colour "$shots/refused_again.png" 300 75)" '#FFFFFF'
kill -TERM "$talvo_pid"
wait "$talvo_pid" || true
talvo_pid=""
rmdir "$work/TALVO.DAT.lock"
check "record 1 after refused saves" "$(saved_record | cut -f 4,6)" $'100\t0'

# --- The X server ended while the card grid waits ------------------------------------------------
start_talvo
click 203 62   # "$.25"
click 305 62   # "1 Ticket": $99.75 now, and the card grid waits for the picks
import -window root "$shots/display_lost_on.png"
kill "$xvfb_pid"
wait_talvo_end 5 "its display went away"
xvfb_pid=""
check "exit code after the display went away" "$code" 0
line=$(saved_record)
check "bankroll saved as at Quit" "$(echo "$line" | cut -f 4)" 99.75
check "help saved as at Quit" "$(echo "$line" | cut -f 6)" 1
said=$(grep -v "sound card" "$work/talvo.out" || true)
echo "talvo said: $said"
check "what talvo said" "$(echo "$said" | sed 's/ :[0-9]*/ :N/')" \
  "talvo: the display :N went away; the game ends as at Quit"
if grep -q "X connection" "$work/talvo.out"; then
  echo "FAIL Xlib's own message came"; fails=$((fails + 1)); fi
[ "$fails" -eq 0 ]
