#!/usr/bin/env bash
# talvo installed as a package installs it, in a scratch root: the program in PREFIX/games, the
# shipped TALVO.DAT and TALVO.SNG in PREFIX/share/games/talvo, nothing beside the program, and a
# player's HOME of its own (no XDG_DATA_HOME).
# - --version and --help print to standard output and exit 0; --help names the data folder a start
#   would use, and neither makes it.
# - A bad command line gets its one error line, the usage line and the pointer to --help on
#   standard error, exit 2, and makes nothing either (with a display there to open).
# - The first start, in a real window under Xvfb, makes $HOME/.local/share/talvo (mode 0700) with
#   the shipped files in it; "Help Off" and "Quit" save record 1 there; the shipped files and the
#   program's folder are left as they were.
# - A later start without TALVO.DAT gets the game's own "Sorry" window and ends by itself: the
#   file is not copied again.
# - Two first starts at once, in a HOME of their own: both come up on the welcome screen and play
#   on (a start that found one file without the other would say so and end by itself); SIGTERM
#   ends both.
# - What a fill and a screenshot cut short left (TALVO.SNG.tmp.*, screenshots/.talvo-shot.tmp.*)
#   is removed by the next start; not a link of such a name, and not a temporary another process
#   holds locked, as a copy of the game taking a shot holds its own.
# TALVO_E2E_SHOTS=FOLDER keeps the screenshots there.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")

prefix=$work/prefix
shipped=$prefix/share/games/talvo
mkdir -p "$prefix/games" "$shipped" "$work/home"
cp "$talvo" "$prefix/games/talvo"
cp "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$shipped/"
chmod 0444 "$shipped"/*
shipped_before=$(ls -l --time-style=full-iso "$shipped"; md5sum "$shipped"/*)
export HOME=$work/home
unset XDG_DATA_HOME
data=$HOME/.local/share/talvo
program=$prefix/games/talvo

fails=0
expect() {  # GOT EXPECTED WHAT
  if [ "$1" = "$2" ]; then echo "ok   $3"; else
    echo "FAIL $3:"; echo "  got      [$1]"; echo "  expected [$2]"; fails=$((fails + 1)); fi
}
# run ARGS...: the program with those arguments; $code, $work/out and $work/err.
run() {
  set +e
  (cd "$work" && exec "$program" "$@" >"$work/out" 2>"$work/err")
  code=$?
  set -e
}
nothing_made() { expect "$(ls -A "$HOME")" "" "nothing made under HOME ($1)"; }

run --version
expect "$code" 0 "--version exits 0"
expect "$(head -n 1 "$work/out")" "talvo 2.0.0" "--version's first line"
expect "$(cat "$work/err")" "" "--version writes nothing on standard error"
nothing_made --version

run --help
expect "$code" 0 "--help exits 0"
expect "$(head -n 1 "$work/out")" "Usage: talvo [--data-dir DIR] [--fullscreen] [--window WxH]" \
  "--help starts with the usage"
expect "$(grep '^Data folder:' "$work/out")" \
  "Data folder: $data (installed; made at the first start, with the files of $shipped)" \
  "--help names the folder a first start makes"
expect "$(cat "$work/err")" "" "--help writes nothing on standard error"
nothing_made --help
run --help --data-dir "$work/elsewhere"
expect "$(grep '^Data folder:' "$work/out")" "Data folder: $work/elsewhere (chosen with --data-dir)" \
  "--help names the folder --data-dir chose"

start_xvfb
usage="Usage: talvo [--data-dir DIR] [--fullscreen] [--window WxH]
Try 'talvo --help' for more information."
check_refused() {  # ERROR ARGS...
  local error=$1
  shift
  run "$@"
  expect "$code" 2 "talvo $* exits 2"
  expect "$(cat "$work/err")" "$error
$usage" "talvo $*: the error, the usage"
  expect "$(cat "$work/out")" "" "talvo $* prints nothing on standard output"
}
check_refused "talvo: unrecognized option '--foo'" --foo
check_refused "talvo: invalid window size 'abc' (expected WxH, e.g. 1280x960)" --window abc
check_refused "talvo: option '--data-dir' requires an argument" --fullscreen --data-dir
check_refused "talvo: extra operand 'TALVO.DAT'" TALVO.DAT
nothing_made "a bad command line"
if xwininfo -name Talvo >/dev/null 2>&1; then echo "FAIL a Talvo window is open"; fails=$((fails + 1)); fi

shot() {
  import -window root "$work/$1.png"
  [ -z "${TALVO_E2E_SHOTS:-}" ] || cp "$work/$1.png" "$TALVO_E2E_SHOTS/installed-$1.png"
}

# The first start.
(cd "$work" && exec "$program" >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window
wait_welcome
shot welcome
check_pixel "$work/welcome.png" 115 35 '#AAAA55' "the welcome screen's title band"
check_pixel "$work/welcome.png" 150 310 '#FFFFFF' "its white board"
expect "$(stat -c %a "$data" 2>&1)" 700 "the data folder is made, mode 0700"
for f in TALVO.DAT TALVO.SNG; do
  if cmp -s "$shipped/$f" "$data/$f"; then echo "ok   $f copied in"; else
    echo "FAIL $f is not the shipped one"; fails=$((fails + 1)); fi
done
to_betting_menu  # "Help Off", "Play Game", Esc
shot menu
check_pixel "$work/menu.png" 10 175 '#55AA55' "the betting menu's ground"
click 305 182  # "Quit"
wait_for_quit "the first start"

expect "$("$talvo_data" dump "$data/TALVO.DAT" | head -n 1 | cut -f 4,6)" "100	1" \
  "record 1 saved in the data folder at Quit (bankroll 100, help off)"
expect "$(stat -c %a "$data")" 700 "the data folder is still 0700"
expect "$(ls -l --time-style=full-iso "$shipped"; md5sum "$shipped"/*)" "$shipped_before" \
  "the shipped files are as they were"
expect "$(ls -A "$prefix/games")" "talvo" "nothing beside the program"
# (Talvo's one line for a machine without a sound card aside: the test machines have none.)
if grep '^talvo:' "$work/talvo.out" | grep -v '^talvo: no sound card '; then
  echo "FAIL talvo complained"; fails=$((fails + 1))
fi

# A later start without TALVO.DAT: the game says so, and the shipped one stays where it is.
rm "$data/TALVO.DAT"
sng_before=$(ls -l --time-style=full-iso "$data/TALVO.SNG"; md5sum "$data/TALVO.SNG")
(cd "$work" && exec "$program" >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window
wait_screen 30 30 30 '#555500' 276 76 '#AAAA55' 456 281 '#FFFFFF' || true
wait_still || true
shot sorry
check_pixel "$work/sorry.png" 30 30 '#555500' "the Sorry window's screen background"
check_pixel "$work/sorry.png" 276 76 '#AAAA55' "the Sorry window's heading band"
check_pixel "$work/sorry.png" 456 281 '#FFFFFF' "the Sorry window's inside"
set +e
wait "$talvo_pid"
code=$?
set -e
talvo_pid=""
expect "$code" 0 "the start without TALVO.DAT ends by itself, exit code 0"
if [ -e "$data/TALVO.DAT" ]; then echo "FAIL TALVO.DAT was copied again"; fails=$((fails + 1)); else
  echo "ok   TALVO.DAT not copied again"; fi
expect "$(ls -l --time-style=full-iso "$data/TALVO.SNG"; md5sum "$data/TALVO.SNG")" "$sng_before" \
  "TALVO.SNG left as it was"

# Two first starts at once.
export HOME=$work/home2
mkdir -p "$HOME"
data=$HOME/.local/share/talvo
(cd "$work" && exec "$program" >"$work/first.out" 2>&1) &
first_pid=$!
(cd "$work" && exec "$program" >"$work/second.out" 2>&1) &
second_pid=$!
talvo_pid=$first_pid
find_talvo_window
# Both windows, and the welcome screen on top.
until=$(deadline_in 30)
while [ "$(xdotool search --name '^Talvo$' 2>/dev/null | wc -l)" -lt 2 ] && before_deadline "$until"; do
  sleep 0.05
done
wait_welcome
shot two-starts
check_pixel "$work/two-starts.png" 115 35 '#AAAA55' "two starts at once: the welcome screen's title band"
windows=$(xdotool search --name '^Talvo$' 2>/dev/null | wc -l)
expect "$windows" 2 "two starts at once: two windows"
both=yes
for pid in "$first_pid" "$second_pid"; do kill -0 "$pid" 2>/dev/null || both=no; done
expect "$both" yes "two starts at once: both play on"
kill -TERM "$first_pid" "$second_pid" 2>/dev/null || true
set +e
wait "$first_pid"
first_code=$?
wait "$second_pid"
second_code=$?
set -e
talvo_pid=""
expect "$first_code $second_code" "0 0" "two starts at once: SIGTERM ends both, exit code 0"
for f in TALVO.DAT TALVO.SNG; do
  expect "$(ls "$data" | grep -c "^$f\.tmp\.")" 0 "two starts at once: no temporary of $f left"
done
expect "$(cat "$work/first.out" "$work/second.out" | grep '^talvo:' | grep -vc '^talvo: no sound card ')" \
  0 "two starts at once: neither complained"

# Temporaries left by a fill and a shot cut short; one held locked, a link, a picture.
mkdir -p "$data/screenshots"
echo "cut short" >"$data/TALVO.SNG.tmp.Stale1"
echo "cut short" >"$data/screenshots/.talvo-shot.tmp.99.1"
echo "under way" >"$data/screenshots/.talvo-shot.tmp.99.2"
echo "the player's" >"$work/elsewhere"
ln -s "$work/elsewhere" "$data/screenshots/.talvo-shot.tmp.99.3"
echo "a picture" >"$data/screenshots/talvo-20261221-081500.png"
flock "$data/screenshots/.talvo-shot.tmp.99.2" sleep 30 &
holder_pid=$!
# The lock taken: flock's child, the sleep, runs once it is held.
until=$(deadline_in 10)
holder_sleep=""
while [ -z "$holder_sleep" ] && before_deadline "$until"; do
  holder_sleep=$(pgrep -P "$holder_pid" || true)
  [ -n "$holder_sleep" ] || sleep 0.02
done
(cd "$work" && exec "$program" >"$work/talvo.out" 2>&1) &
talvo_pid=$!
find_talvo_window
wait_welcome  # the start's clearing is done before its first screen
expect "$(cd "$data" && ls -A . screenshots | tr '\n' ' ')" \
  ".: TALVO.DAT TALVO.DAT.lock TALVO.SNG screenshots  screenshots: .talvo-shot.tmp.99.2 .talvo-shot.tmp.99.3 talvo-20261221-081500.png " \
  "a start removes what a fill and a shot cut short left, and only that"
expect "$(cat "$work/elsewhere")" "the player's" "the link's file is left as it was"
# The sleep too: flock does not pass the signal on, and a sleep left behind would hold the test's
# output open for the rest of its 30 s.
kill ${holder_sleep:+"$holder_sleep"} "$holder_pid" 2>/dev/null || true
kill -TERM "$talvo_pid"
wait_talvo_end 5 "SIGTERM"
expect "$code" 0 "SIGTERM ends it, exit code 0"
[ "$fails" -eq 0 ]
