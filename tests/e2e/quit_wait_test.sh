#!/usr/bin/env bash
# Quit while another copy of the game is stopped inside its save, in the real window under Xvfb:
# the lock file is held by a process stopped as Ctrl+Z stops one (flock, then SIGSTOP), longer
# than a save waits during play (10 s). Quit waits and says so in its small window, over the card
# table; once the other process goes on and lets the lock go, talvo saves record 1 (a new file in
# TALVO.DAT's place) and ends with exit code 0. A second start: the window closed during the wait
# (as a window manager's close button closes it) ends the wait at once, exit code 0, nothing saved.
set -euo pipefail
talvo=$(realpath "$1")
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
holder=""
trap '[ -n "$holder" ] && kill -CONT "$holder" 2>/dev/null; remove_work_folder' EXIT

# dark_pixels X1 Y1 X2 Y2 PNG: how many X screen pixels of the game's screen box are dark.
dark_pixels() {
  local x1 y1 x2 y2
  x1=$(at_x "$1"); y1=$(at_y "$2"); x2=$(at_x "$3"); y2=$(at_y "$4")
  convert "$5" -crop "$((x2 - x1))x$((y2 - y1))+$x1+$y1" +repage -colorspace gray \
    -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}

# hold_lock: another process takes TALVO.DAT's lock and stops itself holding it; $holder is the
# stopped process (its flock lets the lock go once it ends).
hold_lock() {
  flock "$work/TALVO.DAT.lock" sh -c 'kill -STOP $$; true' &
  local locker=$!
  holder=""
  for _ in $(seq 1 200); do
    holder=$(pgrep -P "$locker" || true)
    [ -n "$holder" ] && [ "$(ps -o stat= -p "$holder" | cut -c1)" = "T" ] && break
    sleep 0.02
  done
  [ -n "$holder" ] || { echo "the lock holder did not stop"; exit 1; }
}

# start: fresh data files and talvo on them, up to the first betting menu with help switched off.
start() {
  cp "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  rm -f "$work/TALVO.DAT.lock"
  (cd "$work" && exec "$talvo" --data-dir "$work" >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  wait_welcome
  to_betting_menu
}

# waiting_window PNG WHAT: the window's white inside and its text, over the card table.
waiting_window() {
  check_pixel "$1" 120 100 '#FFFFFF' "$2: the waiting window's inside"
  check_pixel "$1" 60 60 '#AAAA55' "$2: the card table's upper panel around it"
  local ink
  ink=$(dark_pixels 130 104 350 126 "$1")
  [ "$ink" -gt 150 ] && echo "ok   $2: its text, $ink dark pixels" || fail "$2: its text, $ink dark pixels"
}

start_xvfb

# --- The other copy goes on after 12 s: Quit's save goes through ---
start
hold_lock
before=$(stat -c %i "$work/TALVO.DAT")  # help off is saved already; Quit's save renames a new file
click 305 182  # "Quit"
# Longer than a save waits during play (10 s): the wait this test is about.
sleep 12
import -window root "$work/waiting.png"
waiting_window "$work/waiting.png" "after 12 s"
kill -0 "$talvo_pid" 2>/dev/null && echo "ok   still waiting after 12 s" || fail "talvo ended"
kill -CONT "$holder"
holder=""
wait_for_quit "once the lock was let go"
[ "$(stat -c %i "$work/TALVO.DAT")" != "$before" ] && echo "ok   Quit's save went through" ||
  fail "Quit did not save"
help=$(saved_record | cut -f 6)
[ "$help" = "1" ] && echo "ok   record 1 holds help off" || fail "help saved as $help"

# --- The window closed during the wait: it ends at once, nothing saved ---
start
hold_lock
before=$(stat -c %i "$work/TALVO.DAT")
click 305 182
wait_screen 10 120 100 '#FFFFFF' 60 60 '#AAAA55' || true  # the waiting window
wait_still || true
import -window root "$work/closing.png"
waiting_window "$work/closing.png" "while it waits"
window=$(xwininfo -name Talvo | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
python3 "$(dirname "$0")/send_close.py" "$window"
set +e
for _ in $(seq 1 100); do kill -0 "$talvo_pid" 2>/dev/null || break; sleep 0.02; done
if kill -0 "$talvo_pid" 2>/dev/null; then fail "talvo still waits 2 s after its window was closed"; fi
kill -TERM "$talvo_pid" 2>/dev/null
wait "$talvo_pid"
code=$?
set -e
talvo_pid=""
[ "$code" -eq 0 ] && echo "ok   exit code 0" || fail "exit code $code"
[ "$(stat -c %i "$work/TALVO.DAT")" = "$before" ] && echo "ok   nothing saved without the lock" ||
  fail "TALVO.DAT was written"
kill -CONT "$holder"
holder=""

lines=$(grep -vc '^talvo: no sound card (.*); the game plays without sound$' "$work/talvo.out" || true)
[ "$lines" -eq 0 ] && echo "ok   standard error quiet" || fail "talvo says: $(cat "$work/talvo.out")"
[ "$fails" -eq 0 ]
