#!/usr/bin/env bash
# Clicks act only on a screen the player could see, in the real window under Xvfb: help switched
# off, a deal of one $.25 ticket, a click on the banner's place while the four cards are still
# turning, then a double click on the banner once the results are up, "1 Ticket" and "Quit". The
# early click must not close the results, and the double click's second press must not choose the
# "$1.25" the pointer stands on when the betting menu comes back: "1 Ticket" then leaves the menu
# waiting for a wager, "Quit" ends the game, and only the one ticket was paid for.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
start_game

fails=0
to_betting_menu
click 203 62        # "$.25"
click 305 62        # "1 Ticket"
click 80 25         # 2 of hearts
click 161 39        # 3 of clubs
click 242 53        # 4 of diamonds
click 323 67        # 5 of spades
xdotool key ctrl+t
sleep 2
click 243 148       # on the banner's place while the cards turn
sleep 7
import -window root "$work/results.png"
# The default scheme: the banner's face is colour 8, 27 (#00FFFF); the menu's panel there is 14.
check_pixel "$work/results.png" 120 150 '#00FFFF' "the results' banner is still up"
xdotool mousemove "$(at_x 243)" "$(at_y 148)"
sleep 0.2
xdotool click --repeat 2 --delay 150 1  # a double click on the banner
sleep 1
import -window root "$work/menu.png"
check_pixel "$work/menu.png" 120 150 '#AAAA55' "the betting menu is back"
click 305 62        # "1 Ticket": with no wager chosen the menu stays
click 305 182       # "Quit"

wait_for_quit "the double click's second press chose a wager?"

line=$(saved_record)
echo "record 1: $line"
check_one_quarter_ticket "$(echo "$line" | cut -f 4)"
[ "$fails" -eq 0 ]
