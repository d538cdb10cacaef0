#!/usr/bin/env bash
# A data folder that will take no save, in the real window under Xvfb: the data files on a
# read-only file system of the test's own (a small tmpfs, mounted in a mount namespace of talvo's
# own with `unshare --mount`, so that no one else sees it). At the start, before the welcome
# screen, the "Sorry" window says so, naming the folder (its line holds ink) over the black
# screen; a key closes it, the welcome screen comes and the game plays on to the betting menu;
# Quit's save is refused and told as before, and talvo ends with exit code 0, standard error
# quiet. Before that, --data-dir naming no folder: one line, the usage line,
# exit 2 and no window. Exits 77 (skipped) where no file system can be mounted.
# TALVO_E2E_SHOTS=FOLDER keeps the X screenshots there.
set -euo pipefail
talvo=$(realpath "$1")
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
bin=$(dirname "$talvo")
shot() {
  import -window root "$work/$1.png"
  [ -z "${TALVO_E2E_SHOTS:-}" ] || cp "$work/$1.png" "$TALVO_E2E_SHOTS/cannot-save-$1.png"
}
# dark_pixels X1 Y1 X2 Y2 PNG: how many X screen pixels of the game's screen box are dark.
dark_pixels() {
  local x1 y1 x2 y2
  x1=$(at_x "$1"); y1=$(at_y "$2"); x2=$(at_x "$3"); y2=$(at_y "$4")
  convert "$5" -crop "$((x2 - x1))x$((y2 - y1))+$x1+$y1" +repage -colorspace gray \
    -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}

start_xvfb

# --- --data-dir naming no folder: a bad command line ---
touch "$work/afile"
for dir in "$work/nowhere" "$work/afile"; do
  set +e
  "$talvo" --data-dir "$dir" >"$work/out" 2>"$work/err"
  code=$?
  set -e
  what=$([ -e "$dir" ] && echo "not a folder" || echo "no such folder")
  expected="talvo: invalid data folder '$dir' ($what)
Usage: talvo [--data-dir DIR] [--fullscreen] [--window WxH]
Try 'talvo --help' for more information."
  [ "$code" -eq 2 ] || fail "--data-dir $dir: exit code $code"
  [ "$(cat "$work/err")" = "$expected" ] || fail "--data-dir $dir: standard error is: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "--data-dir $dir: standard output is: $(cat "$work/out")"
  [ "$code" -eq 2 ] && echo "ok   --data-dir $dir: $what, exit code 2"
done
[ ! -e "$work/nowhere" ] || fail "the folder was made"
if xwininfo -name Talvo >/dev/null 2>&1; then fail "a Talvo window opened"; fi

# --- A read-only file system ---
ro="$work/read-only"
mkdir "$ro"
# What the game's start runs in, in place of the calling shell: the disk mounted, the files put on
# it, the disk made read-only, then the command (unshare runs the shell in the same process, and
# the shell execs the command).
in_own_mounts() {
  exec unshare --mount --propagation private bash -c '
    mount -t tmpfs -o size=256k tmpfs "$1" && cp "$2/TALVO.DAT" "$2/TALVO.SNG" "$1/" &&
      mount -o remount,ro "$1" || exit 77
    shift 2
    exec "$@"' mount "$ro" "$bin" "$@"
}
set +e
(in_own_mounts touch "$ro/TALVO.DAT") 2>"$work/probe.err"
can=$?
set -e
if [ "$can" -eq 0 ] || [ "$can" -eq 77 ] || ! grep -q "Read-only file system" "$work/probe.err"; then
  echo "skipped: no read-only file system can be mounted here (unshare --mount, mount -t tmpfs)"
  cat "$work/probe.err"
  exit 77
fi

(cd "$work" && in_own_mounts "$talvo" --data-dir "$ro" >"$work/talvo.out" 2>"$work/talvo.err") &
talvo_pid=$!
find_talvo_window
wait_screen 30 30 30 '#000000' 276 76 '#AAAA55' 456 281 '#FFFFFF' || true
wait_still || true
shot start
check_pixel "$work/start.png" 30 30 '#000000' "the black screen behind the window"
check_pixel "$work/start.png" 276 76 '#AAAA55' "the window's heading band"
check_pixel "$work/start.png" 456 281 '#FFFFFF' "the window's inside"
check_pixel "$work/start.png" 200 92 '#000000' "the dark rule under the band"
ink=$(dark_pixels 190 168 466 190 "$work/start.png")  # the message's first three lines
[ "$ink" -gt 200 ] && echo "ok   the message: $ink dark pixels" || fail "the message: $ink dark pixels"
ink=$(dark_pixels 190 202 466 222 "$work/start.png")  # the folder's name, in large letters
[ "$ink" -gt 100 ] && echo "ok   the folder's name: $ink dark pixels" ||
  fail "the folder's name: $ink dark pixels"

# It stays until the player acts (two seconds more here, the time this check is about); a key
# closes it, and the welcome screen comes.
sleep 2
shot still
check_pixel "$work/still.png" 276 76 '#AAAA55' "the window, still up"
xdotool key Return
wait_welcome
shot welcome
check_pixel "$work/welcome.png" 115 35 '#AAAA55' "the welcome screen's title band"
check_pixel "$work/welcome.png" 150 310 '#FFFFFF' "its white board"
to_betting_menu  # "Help Off", "Play Game", Esc
shot menu
check_pixel "$work/menu.png" 10 175 '#55AA55' "the betting menu's ground"
click 305 182  # "Quit": the save is refused, and its window says so
wait_screen 10 276 76 '#AAAA55' || true
shot quit
check_pixel "$work/quit.png" 276 76 '#AAAA55' "Quit's window heading band"
xdotool key Return
wait_for_quit "after the refused save"

lines=$(grep -vc '^talvo: no sound card (.*); the game plays without sound$' "$work/talvo.err" || true)
[ "$lines" -eq 0 ] && echo "ok   standard error quiet" ||
  fail "standard error says: $(cat "$work/talvo.err")"
[ "$fails" -eq 0 ]
