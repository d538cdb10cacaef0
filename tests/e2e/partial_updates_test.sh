#!/usr/bin/env bash
# The window is sent only the parts of the picture that changed; after many such updates it must
# show exactly what a whole redraw shows. Under Xvfb: the betting menu, the pointer swept back and
# forth over it, "$.25" chosen (the menu redraws its buttons), the pointer left still; a screenshot;
# then Alt+Enter twice, which lays the window out again and sends the whole picture; a second
# screenshot. The two must be the same, pixel for pixel.
set -euo pipefail
talvo=$1
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
start_game

fails=0
to_betting_menu
for pass in 1 2 3; do
  for x in $(seq 20 25 620); do xdotool mousemove "$(at_x "$x")" "$(at_y $((60 + pass * 40)))"; done
  for x in $(seq 620 -25 20); do xdotool mousemove "$(at_x "$x")" "$(at_y $((80 + pass * 40)))"; done
done
click 203 62        # "$.25": the menu's buttons are drawn again
xdotool mousemove "$(at_x 600)" "$(at_y 300)"
wait_screen 10 603 309 '#FFFFFF' || true  # our arrow there
wait_still || true
import -window root "$work/partial.png"
snap "$snaps/partial.rgb"
xdotool key alt+Return
# Laid out again (on a server with no window manager the window keeps its size, so the picture
# may come back the same: the settled screen is waited for, a changed one for a second at most).
wait_changed "$snaps/partial.rgb" 1 || true
wait_still || true
xdotool key alt+Return
wait_changed "$snaps/partial.rgb" 1 || true
wait_still || true
import -window root "$work/whole.png"
differing=$(compare -metric AE "$work/partial.png" "$work/whole.png" /dev/null 2>&1 || true)
if [ "$differing" = "0" ]; then echo "ok   the partly updated window is the whole picture"; else
  echo "FAIL $differing pixels differ from the whole picture"
  cp "$work/partial.png" "$work/whole.png" "${TALVO_E2E_KEEP:-$work}/" 2>/dev/null || true
  fails=$((fails + 1)); fi
check_pixel "$work/whole.png" 10 175 '#55AA55' "the betting menu is up"
click 305 182       # "Quit"
wait_for_quit
[ "$fails" -eq 0 ]
