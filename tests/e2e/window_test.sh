#!/usr/bin/env bash
# talvo in a real window under Xvfb. A copy of the program in a folder without its data files shows
# the "Sorry" window for TALVO.SNG; the screenshot's colours are checked at a few known pixels, and the
# program must end by itself with exit code 0 after both windows.
set -euo pipefail
talvo=$1
work=$(mktemp -d)
xvfb_pid=""
talvo_pid=""
cleanup() {
  [ -n "$talvo_pid" ] && kill "$talvo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$talvo" "$work/talvo"

display=""
for d in $(seq 91 160); do
  if [ ! -e "/tmp/.X11-unix/X$d" ] && [ ! -e "/tmp/.X$d-lock" ]; then display=":$d"; break; fi
done
[ -n "$display" ] || { echo "no free X display number"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY=$display
# The window's system libraries (D-Bus, Mesa) keep some memory until the process ends; our own code's
# leaks are looked for by every headless test of the sanitizer build.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

(cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
talvo_pid=$!

# Wait for the window, then for the first "Sorry" window to be drawn.
geometry=""
for _ in $(seq 1 100); do
  if geometry=$(xwininfo -name Talvo 2>/dev/null); then break; fi
  sleep 0.05
done
[ -n "$geometry" ] || { echo "no Talvo window"; cat "$work/talvo.out"; exit 1; }
sleep 2
import -window root "$work/shot.png"
cp "$work/shot.png" "${TALVO_E2E_SHOT:-/dev/null}" 2>/dev/null || true

field() { echo "$geometry" | sed -n "s/^ *$1: *\([0-9-]*\).*/\1/p"; }
wx=$(field "Absolute upper-left X"); wy=$(field "Absolute upper-left Y")
ww=$(field "Width"); wh=$(field "Height")

# The 640 x 350 screen fills a 4:3 rectangle centred in the window.
if [ $((ww * 3)) -gt $((wh * 4)) ]; then ph=$wh; pw=$((wh * 4 / 3)); else pw=$ww; ph=$((ww * 3 / 4)); fi
ox=$((wx + (ww - pw) / 2)); oy=$((wy + (wh - ph) / 2))

fails=0
check() {  # screen x, screen y, expected #RRGGBB, what it is
  local x=$(( ox + (2 * $1 + 1) * pw / 1280 )) y=$(( oy + (2 * $2 + 1) * ph / 700 ))
  local got
  got=$(convert "$work/shot.png" -crop "1x1+$x+$y" +repage -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1)
  if [ "${got^^}" = "${3^^}" ]; then
    echo "ok   ($1,$2) $4: $got"
  else
    echo "FAIL ($1,$2) $4: $got, expected $3"
    fails=$((fails + 1))
  fi
}
check 30 30 '#555500' "screen background (palette 1 = 30h)"
check 600 320 '#555500' "screen background, bottom right"
check 276 76 '#AAAA55' "window heading band (palette 3 = 0Eh)"
check 456 281 '#FFFFFF' "window inside, below the message"

set +e
wait "$talvo_pid"
code=$?
set -e
talvo_pid=""
[ "$code" -eq 0 ] || { echo "talvo exited with $code"; fails=$((fails + 1)); }

# The system ending the program while a window waits: it ends at once, with exit code 0.
(cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
talvo_pid=$!
sleep 1.5
start=$(date +%s%N)
kill -TERM "$talvo_pid"
set +e
wait "$talvo_pid"
code=$?
set -e
talvo_pid=""
took=$(( ($(date +%s%N) - start) / 1000000 ))
echo "SIGTERM: exit code $code after $took ms"
[ "$code" -eq 0 ] || { echo "talvo exited with $code after SIGTERM"; fails=$((fails + 1)); }
[ "$took" -lt 3000 ] || { echo "talvo took $took ms to end after SIGTERM"; fails=$((fails + 1)); }

extra=$(cd "$work" && ls | grep -v -x -e talvo -e talvo.out -e xvfb.log -e shot.png || true)
[ -z "$extra" ] || { echo "talvo created files: $extra"; fails=$((fails + 1)); }
[ "$fails" -eq 0 ]
