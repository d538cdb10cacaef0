#!/usr/bin/env bash
# Under X the window's picture goes to the server through shared memory of the game's own; every
# other way (another video driver, a GPU renderer the player asked for, a server that takes no
# segment) goes through SDL's window surface. Both must show the same picture, pixel for pixel.
# Under Xvfb, once as it comes, once with SDL_FRAMEBUFFER_ACCELERATION=software (SDL's window
# surface, shown through its software renderer) and once on a server without MIT-SHM (SDL's window
# surface, which then sends its pixels in the requests themselves): the betting menu, the pointer swept over it and
# left still, a screenshot; the window resized, the pointer moved again, a second screenshot;
# Alt+Enter, a third. Each screenshot of the other ways must be the first way's.
set -euo pipefail
talvo=$1
source "$(dirname "$0")/x11_helpers.sh"

# shots NAME: the three screenshots of one run, as $work/NAME-{menu,resized,full}.png.
shots() {
  to_betting_menu
  for x in $(seq 20 30 620); do xdotool mousemove "$(at_x "$x")" "$(at_y $((100 + x / 10)))"; done
  xdotool mousemove "$(at_x 600)" "$(at_y 300)"
  wait_screen 10 603 309 '#FFFFFF' || true  # our arrow there
  wait_still || true
  import -window root "$work/$1-menu.png"
  check_pixel "$work/$1-menu.png" 10 175 '#55AA55' "the betting menu is up ($1)"
  xdotool search --name '^Talvo$' windowsize --sync 977 613
  find_talvo_window
  wait_menu
  xdotool mousemove "$(at_x 300)" "$(at_y 200)"
  wait_screen 10 303 209 '#FFFFFF' || true
  wait_still || true
  import -window root "$work/$1-resized.png"
  snap "$work/resized.rgb"
  xdotool key alt+Return
  wait_changed "$work/resized.rgb" 2 || true  # with no window manager the window keeps its size
  wait_still || true
  import -window root "$work/$1-full.png"
  click 305 182  # "Quit"
  wait_for_quit
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

fails=0
new_work_folder
unset SDL_FRAMEBUFFER_ACCELERATION SDL_RENDER_DRIVER
start_game --window 1120x840
shots own
SDL_FRAMEBUFFER_ACCELERATION=software start_game --window 1120x840
shots sdl
xvfb_args="-extension MIT-SHM" start_game --window 1120x840
shots noshm
for way in sdl noshm; do
  for shot in menu resized full; do
    differing=$(compare -metric AE "$work/own-$shot.png" "$work/$way-$shot.png" /dev/null 2>&1 || true)
    if [ "$differing" = "0" ]; then echo "ok   $shot: the same picture ($way)"; else
      echo "FAIL $shot: $differing pixels differ ($way)"
      cp "$work/own-$shot.png" "$work/$way-$shot.png" "${TALVO_E2E_KEEP:-$work}/" 2>/dev/null || true
      fails=$((fails + 1)); fi
  done
done
[ "$fails" -eq 0 ]
