#!/usr/bin/env bash
# Presses act only on a screen the player could see, in the real window under Xvfb: help switched
# off, a deal of one $.25 ticket, a click on the banner's place while the four cards are still
# turning, then a double click on the banner once the results are up. The early click must not
# close the results, and the double click's second press must not choose the "$1.25" the pointer
# stands on when the betting menu comes back: "1 Ticket" then leaves the menu waiting for a wager,
# and shows itself pressed in. "$.25" buys a second ticket; its results are closed with Enter
# pressed twice, 150 ms apart, and the second Enter chooses nothing either, while a quick click on
# "1 Ticket" 300 ms after it is taken. "Quit" ends the game, and only the two tickets were paid for.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
start_game

fails=0

# pick_and_finish: the 2, 3, 4 and 5 of the four suits, then Ctrl+T; the draw takes its time.
pick_and_finish() {
  click 80 25         # 2 of hearts
  click 161 39        # 3 of clubs
  click 242 53        # 4 of diamonds
  click 323 67        # 5 of spades
  xdotool key ctrl+t
}

# The default scheme: the banner's face is colour 8, 27 (#00FFFF); the menu's panel there is 14
# (#AAAA55). A menu button's bottom ring is black when it is raised, white when it is pressed in
# (looked at right of the pointer, which the click leaves on the button).
to_betting_menu
click 203 62        # "$.25"
click 305 62        # "1 Ticket"
pick_and_finish
# Two seconds into the draw, with cards still to turn (they turn a second apart, by the game's
# clock, and the results come some five seconds after Ctrl+T): the moment this test is about.
sleep 2
press_at 243 148    # on the banner's place while the cards turn
wait_results
# The results now wait for the player; a click they wrongly took would close them at once: a
# second for it to show.
sleep 1
import -window root "$work/results.png"
check_pixel "$work/results.png" 120 150 '#00FFFF' "the results' banner is still up"
xdotool mousemove "$(at_x 243)" "$(at_y 148)"
wait_screen 3 246 157 '#FFFFFF' || true  # our arrow on the banner
xdotool click --repeat 2 --delay 150 1  # a double click on the banner
wait_menu
import -window root "$work/menu.png"
check_pixel "$work/menu.png" 120 150 '#AAAA55' "the betting menu is back"
click 305 62        # "1 Ticket": with no wager chosen the menu stays
import -window root "$work/one_ticket.png"
check_pixel "$work/one_ticket.png" 340 72 '#FFFFFF' "\"1 Ticket\" is shown pressed in"
check_pixel "$work/one_ticket.png" 203 168 '#000000' "\"\$1.25\" is not chosen"

click 203 62        # "$.25": the second ticket
pick_and_finish
wait_results
import -window root "$work/results2.png"
check_pixel "$work/results2.png" 120 150 '#00FFFF' "the second results are up"
xdotool mousemove "$(at_x 243)" "$(at_y 148)"
wait_screen 3 246 157 '#FFFFFF' || true  # our arrow on the banner
xdotool key --delay 150 Return Return  # Enter twice on the banner, with the pointer on it
sleep 0.15  # the pace this test is about: the click comes 300 ms after the first Enter
xdotool mousemove "$(at_x 305)" "$(at_y 62)" click 1  # "1 Ticket", 300 ms after the first Enter
wait_screen 10 340 72 '#FFFFFF' || true  # "1 Ticket" pressed in
wait_still || true
import -window root "$work/quick.png"
check_pixel "$work/quick.png" 340 72 '#FFFFFF' "the quick click on \"1 Ticket\" was taken"
check_pixel "$work/quick.png" 203 168 '#000000' "the second Enter chose no \"\$1.25\""
check_pixel "$work/quick.png" 120 150 '#AAAA55' "the menu still waits for a wager"
click 305 182       # "Quit"

wait_for_quit "a second press chose a wager?"

line=$(saved_record)
echo "record 1: $line"
bankroll=$(echo "$line" | cut -f 4)
# Two $.25 tickets from $100.00, each paying 0, 1.25, 6.25, 62.5 or 6250.
if python3 -c "
import itertools, sys
pays = [0, 1.25, 6.25, 62.5, 6250]
sys.exit(0 if any(abs(99.5 + a + b - float('$bankroll')) < 1e-9
                  for a, b in itertools.product(pays, pays)) else 1)"; then
  echo "ok   two tickets paid for: bankroll $bankroll"
else
  echo "FAIL bankroll $bankroll is not 100 - 0.50 plus two payouts"
  fails=$((fails + 1))
fi
[ "$fails" -eq 0 ]
