#!/usr/bin/env bash
# The terminal stays quiet when talvo starts in a real window under Xvfb: without a sound card, a
# dozen lines of the sound library's own errors ("ALSA lib confmisc.c:855:(parse_card) cannot find
# card '0'" and on) used to go to standard error. Now a missing card is one line at most, talvo's
# own, said before the player has clicked anything, and the game plays on silent to its betting
# menu and a Quit that saves. Two starts: as the machine is (the test machines have no sound card),
# and with ALSA told to use card 99, which no machine has, so that the sound library has something
# to say on any machine.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }
start_xvfb

for start in "as the machine is" "ALSA on card 99"; do
  cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  if [ "$start" = "as the machine is" ]; then
    (cd "$work" && exec ./talvo >"$work/talvo.out" 2>"$work/talvo.err") &
  else
    (cd "$work" && SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 exec ./talvo >"$work/talvo.out" \
      2>"$work/talvo.err") &
  fi
  talvo_pid=$!
  find_talvo_window
  wait_welcome
  if [ "$start" = "ALSA on card 99" ]; then
    # The card is sought at the start, once the welcome screen is up, not at the first tone: the
    # line is there before the player has clicked anything.
    for _ in $(seq 1 100); do [ -s "$work/talvo.err" ] && break; sleep 0.05; done
    [ -s "$work/talvo.err" ] || fail "$start: nothing said about the card on the welcome screen"
  fi
  to_betting_menu  # "Help Off", "Play Game", Esc: the song and the menu, silent without a card
  click 305 182    # "Quit"
  wait_for_quit "$start"
  expect_help_off=$("$talvo_data" dump "$work/TALVO.DAT" | head -n 1 | cut -f 6)
  [ "$expect_help_off" = 1 ] || fail "$start: record 1 not saved at Quit (help $expect_help_off)"

  lines=$(wc -l <"$work/talvo.err")
  others=$(grep -vc '^talvo: no sound card (.*); the game plays without sound$' "$work/talvo.err" ||
    true)
  echo "$start: $lines line(s) on standard error"
  sed 's/^/  | /' "$work/talvo.err"
  [ "$lines" -le 1 ] || fail "$start: $lines lines on standard error"
  [ "$others" -eq 0 ] || fail "$start: standard error holds more than the line about the card"
  if [ "$start" = "ALSA on card 99" ] && [ "$lines" -ne 1 ]; then
    fail "$start: no line says that there is no sound card"
  fi
done
[ "$fails" -eq 0 ]
