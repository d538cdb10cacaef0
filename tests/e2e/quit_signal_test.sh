#!/usr/bin/env bash
# The system ending the program while it waits for the player with no end to the wait, in the real
# window under Xvfb: for each of SIGTERM, SIGINT and SIGHUP, a start with its data files, "Help On"
# switched to "Help Off" on the welcome screen, then on to the betting menu, "$.25" and "1 Ticket"
# bought, and the signal while the card grid waits for the first pick. The wait sleeps without
# looking at the clock in between, so the signal itself must wake it: talvo must end within a
# second, with exit code 0, having saved record 1 as Quit saves it: the bankroll less the ticket
# ($99.75), which only that save keeps (the game saves as it goes only after a deal's payout and
# the switches, as help's here), and help off.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
# The game's folder on a RAM file system where there is one that runs programs: the save at the
# signal is flushed to the disk, and on a machine whose disk is busy (builds, other tests) the
# flush alone can take longer than the second measured here, which is the wake's and the game's.
if [ -w /dev/shm ] && ! findmnt -no OPTIONS --target /dev/shm | grep -qw noexec; then
  rm -rf "$work"
  work=$(mktemp -d -p /dev/shm)
fi

fails=0
start_xvfb
for sig in TERM INT HUP; do
  cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  (cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  wait_welcome
  to_betting_menu
  click 203 62   # "$.25"
  click 305 62   # "1 Ticket": the card grid, settled
  # The card grid waits for the first pick, and nothing sounds: a second of that wait, which is
  # the one this test is about (it sleeps without looking at the clock).
  sleep 1
  kill -"$sig" "$talvo_pid"
  wait_talvo_end 1 "SIG$sig"
  echo "SIG$sig: exit code $code after $took ms"
  [ "$code" -eq 0 ] || { echo "FAIL SIG$sig: exit code $code"; fails=$((fails + 1)); }
  [ "$took" -lt 1000 ] || { echo "FAIL SIG$sig: took $took ms"; fails=$((fails + 1)); }
  saved=$(saved_record | cut -f 4,6)
  if [ "$saved" = $'99.75\t1' ]; then echo "ok   SIG$sig: record 1 saved (\$99.75, help off)"; else
    echo "FAIL SIG$sig: record 1 holds bankroll and help $saved: it was not saved as at Quit"
    fails=$((fails + 1))
  fi
done
[ "$fails" -eq 0 ]
