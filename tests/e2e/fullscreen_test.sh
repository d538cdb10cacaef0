#!/usr/bin/env bash
# Alt+Enter to full screen and back in the real window, on an X server with no window manager (Xvfb
# as it starts): nobody grants the request there, so the window keeps its size, while SDL believes
# the window took the desktop's size. The picture must be laid out for the window as it really is.
# On the betting menu, whose green ground reaches the screen's four edges, in a window wider than
# 4:3, then after Alt+Enter, then after Alt+Enter again: the picture's corners are green and the bars
# beside it black, where the window's geometry (xwininfo) puts them; our pointer shows where the X
# pointer is; after the second Alt+Enter the window has its size from before; and a click on "Quit"
# still ends the game.
# TALVO_E2E_SHOTS=FOLDER keeps the screenshots of the three states there.
set -euo pipefail
talvo=$1
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
start_game

green='#55AA55'  # the default scheme's screen colour (42)
black='#000000'
white='#FFFFFF'

# Each look at the screen is read from one raw dump ($raw), three bytes a pixel, 1280 pixels a row.
root_colour() {
  od -An -tx1 -j $((($2 * 1280 + $1) * 3)) -N3 "$raw" | tr -d ' \n' | tr a-f A-F | sed 's/^/#/'
}
game_colour() { root_colour "$(at_x "$1")" "$(at_y "$2")"; }

# expect COLOUR WHAT X Y: prints ok or FAIL for an X screen pixel.
expect() {
  local got; got=$(root_colour "$3" "$4")
  if [ "$got" = "$1" ]; then echo "ok   ($3,$4) $2: $got"; else
    echo "FAIL ($3,$4) $2: $got, expected $1"; fi
}

# picture_faults: the menu's picture in the window as xwininfo last gave it (find_talvo_window).
picture_faults() {
  local right=$((ox + pw - 2)) bottom=$((oy + ph - 2))
  echo "window ${ww}x${wh}+${wx}+${wy}, picture ${pw}x${ph}+${ox}+${oy}"
  expect "$green" "the picture's top left corner" $((ox + 1)) $((oy + 1))
  expect "$green" "its top right corner" "$right" $((oy + 1))
  expect "$green" "its bottom left corner" $((ox + 1)) "$bottom"
  expect "$green" "its bottom right corner" "$right" "$bottom"
  if [ "$ox" -gt "$((wx + 1))" ]; then
    expect "$black" "the bar on the left" $((ox - 2)) $((oy + ph / 2))
    expect "$black" "the bar on the right" $((ox + pw + 1)) $((oy + ph / 2))
    expect "$black" "the window's top left corner" "$wx" "$wy"
    expect "$black" "its bottom right corner" $((wx + ww - 1)) $((wy + wh - 1))
  fi
  if [ "$oy" -gt "$((wy + 1))" ]; then
    expect "$black" "the bar above" $((ox + pw / 2)) $((oy - 2))
    expect "$black" "the bar below" $((ox + pw / 2)) $((oy + ph + 1))
  fi
  # Our arrow, its tip put at screen pixel (8, 300) with the X pointer: white inside it at (11, 309),
  # green ground above its tip, below it and on either side.
  expect "$white" "inside our pointer" "$(at_x 11)" "$(at_y 309)"
  expect "$green" "above the pointer" "$(at_x 11)" "$(at_y 297)"
  expect "$green" "below it" "$(at_x 11)" "$(at_y 320)"
  expect "$green" "left of it" "$(at_x 5)" "$(at_y 309)"
  expect "$green" "right of it" "$(at_x 22)" "$(at_y 309)"
}

# settled NAME: waits up to about 4 s for the window and its picture to settle, then reports the last
# look at it ($work/NAME.png) and counts its failures in $fails.
settled() {
  local name=$1 png="$work/$1.png"
  raw="$work/$1.rgb"
  for _ in $(seq 1 8); do
    find_talvo_window
    # Moved off and back, so the game hears of the pointer even when the window has not changed.
    xdotool mousemove "$(at_x 30)" "$(at_y 320)"
    sleep 0.05
    xdotool mousemove "$(at_x 8)" "$(at_y 300)"
    sleep 0.3
    import -window root "$png"
    convert "$png" -depth 8 "rgb:$raw"
    picture_faults >"$work/$name.txt"
    grep -q FAIL "$work/$name.txt" || break
  done
  echo "--- $name"
  cat "$work/$name.txt"
  fails=$((fails + $(grep -c FAIL "$work/$name.txt" || true)))
  [ -z "${TALVO_E2E_SHOTS:-}" ] || cp "$png" "$TALVO_E2E_SHOTS/fullscreen-$name.png"
}

fails=0
click 322 229  # "Help On" becomes "Help Off"
click 322 253  # "Play Game"
wait_credits
xdotool key Escape  # ends the opening once its song starts
wait_menu
xdotool search --name '^Talvo$' windowsize --sync 1200 760
settled windowed
before="${ww}x${wh}"

xdotool key alt+Return
settled full-screen

xdotool key alt+Return
settled back
if [ "${ww}x${wh}" = "$before" ]; then echo "ok   the window is $before again"; else
  echo "FAIL the window is ${ww}x${wh} after full screen, $before before"; fails=$((fails + 1)); fi

click 305 182  # "Quit"
wait_for_quit "the click on Quit after full screen and back"
[ "$fails" -eq 0 ]
