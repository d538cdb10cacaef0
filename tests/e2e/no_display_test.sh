#!/usr/bin/env bash
# With no display to open, talvo prints the screen driver's two lines, exits 0 and touches no file:
# nor does it make the player's data folder (HOME is in the folder looked at).
set -euo pipefail
talvo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$talvo" "$work/talvo"
before=$(cd "$work" && ls -lA --time-style=full-iso)

set +e
out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME \
  HOME="$work/home" ./talvo | od -An -c | tr -s ' ')
code=$?
set -e

expected=$(printf 'THE SCREEN DRIVER IS NOT PRESENT.\r\nTHIS PROGRAM CANNOT CONTINUE.\r\n' | od -An -c | tr -s ' ')
[ "$code" -eq 0 ] || { echo "exit code $code, expected 0"; exit 1; }
[ "$out" = "$expected" ] || { echo "printed:"; echo "$out"; echo "expected:"; echo "$expected"; exit 1; }
after=$(cd "$work" && ls -lA --time-style=full-iso)
[ "$before" = "$after" ] || { echo "the folder changed:"; diff <(echo "$before") <(echo "$after"); exit 1; }
echo "no display: message and exit 0, nothing touched"
