#!/usr/bin/env bash
# A first start and a deal in the real window under Xvfb, played with the mouse and the keyboard
# through the X server: "Play Game" on the welcome screen, the opening's help closed with its "X",
# Esc to cut the opening short, then "$.25", "1 Ticket", a card of each suit, Ctrl+T, the results,
# Enter on the banner, then "Quit"; help is on as the game ships, so the help windows of the menu
# and the picker are closed with their "X" on the way.
# Checks the welcome screen's, the help window's, the opening's and the betting menu's colours, that
# the bankroll saved at Quit is the menu's one less $.25 plus what the draw paid, and the files'
# times: TALVO.DAT the time of its save at Quit, TALVO.SNG, never written, the time it was copied.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
start_game
started=$(date +%s)  # the files were copied in before this

fails=0
# The default scheme: 2 (title bands, buttons) shows 14 (#AAAA55), 1 (the opening's ground) 42
# (#55AA55).
import -window root "$work/welcome.png"
check_pixel "$work/welcome.png" 10 10 '#000000' "the welcome screen's black surround"
check_pixel "$work/welcome.png" 115 35 '#AAAA55' "its title band"
check_pixel "$work/welcome.png" 150 310 '#FFFFFF' "its white board"
click 322 253  # "Play Game"
import -window root "$work/help.png"
check_pixel "$work/help.png" 190 66 '#AAAA55' "the opening's help window: its title band"
check_pixel "$work/help.png" 150 310 '#FFFFFF' "the welcome screen around it"
click 454 264  # its "X"
wait_credits
import -window root "$work/opening.png"
check_pixel "$work/opening.png" 1 1 '#55AA55' "the opening's ground beside the first card back"
xdotool key Escape  # read once the song starts, after the credits' four aces
# The betting menu, its help window over the middle: the ground at the left edge, the upper panel.
wait_screen 30 10 175 '#55AA55' 45 150 '#AAAA55' || true
wait_still || true
click 454 264  # the betting menu's help window
import -window root "$work/menu.png"
# The default scheme: screen 42 (#55AA55), panels 14 (#AAAA55), headings 27 (#00FFFF).
check_pixel "$work/menu.png" 10 175 '#55AA55' "screen background"
check_pixel "$work/menu.png" 45 150 '#AAAA55' "upper panel"
check_pixel "$work/menu.png" 470 140 '#AAAA55' "the money panel, beside the bag"
check_pixel "$work/menu.png" 460 158 '#00FFFF' "the money text's box (colour 8 = 27)"
check_pixel "$work/menu.png" 300 104 '#AAAA55' "a menu button's face"

click 203 62   # "$.25"
click 454 264  # the help on the tickets still to choose
click 305 62   # "1 Ticket"
click 454 272  # the help on picking the cards
click 80 25    # 2 of hearts
click 161 39   # 3 of clubs
click 242 53   # 4 of diamonds
click 323 67   # 5 of spades
xdotool key ctrl+t
wait_results
xdotool key Return
wait_menu
quit_at=$(date +%s)
click 305 182  # "Quit"

wait_for_quit

line=$(saved_record)
echo "record 1 after the deal: $line"
check_one_quarter_ticket "$(echo "$line" | cut -f 4)"
dat=$(stat -c %Y "$work/TALVO.DAT")
sng=$(stat -c %Y "$work/TALVO.SNG")
if [ "$dat" -ge "$quit_at" ] && [ "$dat" -le "$(date +%s)" ]; then
  echo "ok   TALVO.DAT dated $(date -d "@$dat" '+%F %T'), its save at Quit"
else echo "FAIL TALVO.DAT dated $(date -d "@$dat" '+%F %T'), not its save at Quit"; fails=$((fails + 1)); fi
if [ "$sng" -le "$started" ]; then echo "ok   TALVO.SNG dated as it was copied in"; else
  echo "FAIL TALVO.SNG dated $(date -d "@$sng" '+%F %T'), after the start"; fails=$((fails + 1)); fi
[ "$fails" -eq 0 ]
