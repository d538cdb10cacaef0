#!/usr/bin/env bash
# The system ending the program during the win fanfare, in the real window under Xvfb: a deal of
# five $1.25 tickets (their picks differ in every suit, so most draws pay one of them), and as soon
# as the results' banner is up, SIGTERM while the fanfare plays. The bankroll saved must hold what
# the banner shows: $100.00 less $6.25 plus the payout. A deal that loses (its banner has the
# skulls) tells nothing, so the game is started again, up to three times.
set -euo pipefail
talvo=$1
talvo_data=$2
source "$(dirname "$0")/x11_helpers.sh"
new_work_folder
bin=$(dirname "$talvo")
start_xvfb

# shows COLOUR: the screen's pixel at the banner's left end has that colour: the panel's (colour 3,
# the default scheme's #AAAA55) once the draw has cleared the table, the banner's face (colour 8,
# #00FFFF) once the results are up. (The card grid before the draw may show either there.)
shows() {
  import -window root "$work/now.png"
  [ "$(pixel_colour "$work/now.png" 112 195)" = "$1" ]
}
# banner_has_skulls PNG: the "You Lost" banner has skulls at its ends (screen x 153 to 183), where
# "You Won $..." (centred, shorter) leaves the face bare: any colour there but the face's.
banner_has_skulls() {
  local left top width height colours
  left=$(at_x 150); top=$(at_y 186)
  width=$(( $(at_x 190) - left )); height=$(( $(at_y 198) - top ))
  colours=$(convert "$1" -crop "${width}x${height}+${left}+${top}" +repage -unique-colors \
    -depth 8 txt:- | grep -c -v '#00FFFF' || true)
  [ "$colours" -gt 1 ]  # the first line of txt: is its header
}

fails=0
for attempt in 1 2 3; do
  cp "$talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  (cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  wait_welcome
  to_betting_menu
  click 203 158  # "$1.25"
  click 305 158  # "5 Tickets"
  for t in 0 1 2 3 4; do
    for x in 80 161 242 323; do click "$x" $((25 + 14 * t)); done
    snap "$snaps/picked.rgb"
    xdotool key ctrl+t
    # The next ticket's grid (or, after the last, the draw): changed, then settled.
    wait_changed "$snaps/picked.rgb" || true
    wait_still || true
  done
  # The four cards turn up a second apart, then the results and the banner, and the fanfare plays
  # for about a second.
  for _ in $(seq 1 100); do shows '#AAAA55' && break; sleep 0.05; done
  for _ in $(seq 1 100); do shows '#00FFFF' && break; sleep 0.05; done
  sleep 0.3  # into the fanfare, which plays for about a second by the game's clock
  import -window root "$work/fanfare.png"
  kill -TERM "$talvo_pid"
  wait_talvo_end 5 "SIGTERM during the fanfare"
  [ "$code" -eq 0 ] || { echo "FAIL exit code $code"; fails=$((fails + 1)); }
  bankroll=$(saved_record | cut -f 4)
  if banner_has_skulls "$work/fanfare.png"; then
    echo "attempt $attempt: the deal lost (bankroll $bankroll saved); again"
    [ "$bankroll" = "93.75" ] || { echo "FAIL a lost deal saved $bankroll"; fails=$((fails + 1)); }
    continue
  fi
  cp "$work/fanfare.png" "${TALVO_E2E_SHOT:-$work/fanfare-won.png}"
  if awk -v b="$bankroll" 'BEGIN { exit !(b > 93.75) }'; then
    echo "ok   attempt $attempt: SIGTERM during the fanfare saved \$$bankroll, the payout with it"
  else
    echo "FAIL the banner showed a win, and \$$bankroll was saved"
    cp "$work/fanfare.png" "${TALVO_E2E_SHOT:-$work/fanfare-failed.png}"
    fails=$((fails + 1))
  fi
  [ "$fails" -eq 0 ]
  exit
done
echo "three deals lost in a row: nothing to check (about one run in 350)"
[ "$fails" -eq 0 ]
