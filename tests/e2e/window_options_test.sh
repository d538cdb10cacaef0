#!/usr/bin/env bash
# How the window starts, in the real window under Xvfb: a plain start keeps the size it has always
# had (1120 x 840 on a 1280 x 1024 screen); --window 800x600 opens it at that size; --fullscreen
# --window 800x600 starts it full screen as Alt+Enter makes it, and Alt+Enter then leaves it for an
# 800 x 600 window. Each time the welcome screen's picture lies where the window's geometry puts it.
# Full screen is granted by a window manager: with TALVO_E2E_WM=1 (and openbox installed) one runs
# for that last start and the window must cover the screen; without one, nobody grants it and the
# window keeps its size (as after Alt+Enter there), its picture still laid out for it. CI has no
# window manager (scripts/install-deps.sh installs none), so the plain run is the same everywhere.
# TALVO_E2E_SHOTS=FOLDER keeps the screenshots there.
set -euo pipefail
talvo=$1
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; remove_work_folder' EXIT

fails=0
expect() {  # GOT EXPECTED WHAT
  if [ "$1" = "$2" ]; then echo "ok   $3: $1"; else
    echo "FAIL $3: $1, expected $2"; fails=$((fails + 1)); fi
}
# settle SIZE: waits up to 15 s for the window to have that size (a window manager takes its time).
settle() {
  for _ in $(seq 1 150); do
    xwininfo -name Talvo 2>/dev/null | tr '\n' ' ' | tr -s ' ' | grep -q "Width: ${1%x*} Height: ${1#*x} " &&
      break
    sleep 0.1
  done
}
# looks NAME WHAT: the window's geometry, and the welcome screen in it.
looks() {
  find_talvo_window
  wait_welcome
  import -window root "$work/$1.png"
  [ -z "${TALVO_E2E_SHOTS:-}" ] || cp "$work/$1.png" "$TALVO_E2E_SHOTS/window-options-$1.png"
  check_pixel "$work/$1.png" 115 35 '#AAAA55' "$2: the welcome screen's title band"
  check_pixel "$work/$1.png" 150 310 '#FFFFFF' "$2: its white board"
  check_pixel "$work/$1.png" 600 20 '#000000' "$2: its black surround"
}
start() {  # ARGS...
  (cd "$work" && exec ./talvo "$@" >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  wait_welcome
}
stop() {
  kill -TERM "$talvo_pid"
  set +e
  wait "$talvo_pid"
  local code=$?
  set -e
  talvo_pid=""
  expect "$code" 0 "exit code after SIGTERM"
}

start_xvfb

start
looks plain "no options"
expect "${ww}x${wh}" 1120x840 "a plain start's window"
stop

start --window 800x600
looks window "--window 800x600"
expect "${ww}x${wh}" 800x600 "the window asked for"
stop

full=800x600  # what a full-screen request nobody grants leaves
if [ -n "${TALVO_E2E_WM:-}" ] && command -v openbox >/dev/null; then
  HOME=$work openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  sleep 1  # the window manager has announced itself; let it finish starting
  full=1280x1024
else
  echo "(no window manager: full screen is not granted, the window keeps its size)"
fi
start --fullscreen --window=800x600
settle "$full"
looks full-screen "--fullscreen"
if [ -n "$wm_pid" ]; then
  expect "${ww}x${wh}+${wx}+${wy}" "$full+0+0" "the full-screen window"
else
  expect "${ww}x${wh}" "$full" "the window nobody made full screen"
fi
xdotool key alt+Return
settle 800x600
looks left "Alt+Enter after --fullscreen"
expect "${ww}x${wh}" 800x600 "the window Alt+Enter leaves full screen for"
stop
[ "$fails" -eq 0 ]
