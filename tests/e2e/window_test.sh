#!/usr/bin/env bash
# talvo in a real window under Xvfb. A copy of the program given its own folder, which lacks the data
# files, as its data folder (--data-dir) shows the "Sorry" window for TALVO.SNG; the screenshot's
# colours are checked at a few known pixels, and the program must end by itself with exit code 0
# after both windows. A folder chosen so is used as it is: nothing is made in it, nor in a HOME.
set -euo pipefail
talvo=$1
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
cp "$talvo" "$work/talvo"
export HOME=$work/home  # where a player's data folder would be made

start_xvfb

(cd "$work" && exec ./talvo --data-dir "$work" >"$work/talvo.out" 2>&1) &
talvo_pid=$!

# Wait for the window, then for the first "Sorry" window to be drawn.
find_talvo_window || exit 1
wait_screen 30 30 30 '#555500' 276 76 '#AAAA55' 456 281 '#FFFFFF' || true
wait_still || true
import -window root "$work/shot.png"
cp "$work/shot.png" "${TALVO_E2E_SHOT:-/dev/null}" 2>/dev/null || true

fails=0
check_pixel "$work/shot.png" 30 30 '#555500' "screen background (palette 1 = 30h)"
check_pixel "$work/shot.png" 600 320 '#555500' "screen background, bottom right"
check_pixel "$work/shot.png" 276 76 '#AAAA55' "window heading band (palette 3 = 0Eh)"
check_pixel "$work/shot.png" 456 281 '#FFFFFF' "window inside, below the message"

set +e
wait "$talvo_pid"
code=$?
set -e
talvo_pid=""
[ "$code" -eq 0 ] || { echo "talvo exited with $code"; fails=$((fails + 1)); }

# The system ending the program while a window waits: it ends at once, with exit code 0.
(cd "$work" && exec ./talvo --data-dir "$work" >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window || exit 1
wait_screen 30 276 76 '#AAAA55' || true  # the "Sorry" window waits
kill -TERM "$talvo_pid"
wait_talvo_end 5 "SIGTERM"
echo "SIGTERM: exit code $code after $took ms"
[ "$code" -eq 0 ] || { echo "talvo exited with $code after SIGTERM"; fails=$((fails + 1)); }
[ "$took" -lt 3000 ] || { echo "talvo took $took ms to end after SIGTERM"; fails=$((fails + 1)); }

# (The sound library keeps a folder of its own in HOME.)
extra=$(cd "$work" && ls | grep -v -x -e talvo -e talvo.out -e xvfb.log -e shot.png -e home || true)
[ -z "$extra" ] || { echo "talvo created files: $extra"; fails=$((fails + 1)); }
[ ! -e "$HOME/.local" ] || { echo "talvo made $HOME/.local"; fails=$((fails + 1)); }
[ "$fails" -eq 0 ]
