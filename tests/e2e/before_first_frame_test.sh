#!/usr/bin/env bash
# The window is black from the moment it appears until the game's first frame, and that frame then
# shows in full. Under Xvfb, over a green window of the same size and place (a bare SDL window,
# filled), so that a window that shows nothing of its own shows that green: talvo is stopped just
# before it sends its first picture (talvo-first-frame.so, FIRST_FRAME_STOP=before), its window is
# looked at (all black, edge to edge), then it goes on to the welcome screen, drawn whole (no black
# left over the picture), and after a change of size the whole window is laid out and drawn again.
set -euo pipefail
talvo=$1
bare=$2
shim=$(realpath "$3")  # loaded from the game's own folder
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
start_xvfb

"$bare" >/dev/null 2>&1 &
bare_pid=$!
trap 'kill "$bare_pid" 2>/dev/null || true; remove_work_folder' EXIT
window_name=bare find_talvo_window || exit 1
unset window_name
# The bare window is green (#55AA55) once it has drawn.
for _ in $(seq 1 200); do
  import -window root "$work/under.png"
  [ "$(convert "$work/under.png" -crop "1x1+$((wx + ww / 2))+$((wy + wh / 2))" +repage -depth 8 \
    txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1)" = "#55AA55" ] && break
  sleep 0.05
done

# A sanitizer build's runtime must be the first library loaded: it goes before the shim.
preload=$shim
sanitizer=$(ldd "$talvo" | awk '/libasan/ { print $3 }')
[ -z "$sanitizer" ] || preload="$sanitizer:$shim"
(cd "$work" && FIRST_FRAME_STOP=before LD_PRELOAD=$preload exec ./talvo >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window || exit 1
# Stopped (state T) at its first picture, not yet sent.
for _ in $(seq 1 600); do
  [ "$(ps -o state= -p "$talvo_pid" 2>/dev/null | tr -d ' ')" = T ] && break
  sleep 0.05
done
[ "$(ps -o state= -p "$talvo_pid" | tr -d ' ')" = T ] || fail "talvo did not come to its first picture"
# The X server has done what it was asked before the look: a round trip of our own.
xwininfo -name Talvo >/dev/null
import -window root "$work/before.png"
# The window's colours, each with its count: one, black.
colours=$(convert "$work/before.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage -depth 8 \
  -format %c histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' ')
echo "the window before its first frame (${ww}x${wh}): $colours"
[ "$colours" = "#000000 " ] || fail "the window before its first frame is not all black: $colours"

kill -CONT "$talvo_pid"
wait_welcome
import -window root "$work/welcome.png"
cp "$work/welcome.png" "${TALVO_E2E_SHOT:-/dev/null}" 2>/dev/null || true
check_pixel "$work/welcome.png" 115 35 '#AAAA55' "the welcome screen's title band"
check_pixel "$work/welcome.png" 150 310 '#FFFFFF' "its white board"
check_pixel "$work/welcome.png" 10 10 '#000000' "its black surround"
# A window made larger shows the picture laid out for its new size, and black bars beside it.
xdotool search --name '^Talvo$' windowsize --sync 1200 840
find_talvo_window || exit 1
wait_welcome
import -window root "$work/wider.png"
check_pixel "$work/wider.png" 115 35 '#AAAA55' "wider: the title band"
check_pixel "$work/wider.png" 150 310 '#FFFFFF' "wider: the white board"
bar=$(convert "$work/wider.png" -crop "1x1+$((wx + 2))+$((wy + wh / 2))" +repage -depth 8 txt:- |
  grep -o '#[0-9A-F]\{6\}' | head -n 1)
[ "$bar" = "#000000" ] || fail "wider: the bar on the left is $bar, not black"

kill -TERM "$talvo_pid"
wait_talvo_end 5 SIGTERM
[ "$code" -eq 0 ] || fail "talvo exited with $code"
[ "$fails" -eq 0 ] || exit 1
echo "all ok"
