#!/usr/bin/env bash
# Input to frame: a click, then the pointer moved 10 ms later, and the time until the moved pointer
# is on the X server's screen, for talvo against the bare window (bench/bare_window.c), which draws
# a pointer of its own the same way and does nothing at a click.
#   bench/input_latency.sh [ROUNDS] [BUILD_BIN_DIR ...]      (default: 5 rounds, build/bin)
# On one Xvfb, each build's talvo (with its data files, in a folder of its own) and the first
# build's talvo-bare-window are started in turn, ROUNDS times each, alternating; each time, once
# talvo is on its welcome screen, talvo-input-latency clicks "Help On" (which clicks on the speaker
# and switches help) $CLICKS times (default 20), each click followed 10 ms later by a move to a
# plain part of the screen. Prints per program the minimum, median, 90th percentile and maximum
# milliseconds from the move to the picture, the median from the click, the median from the move
# over the bare window's, and how many moves were never drawn within a second.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise; SDL_AUDIODRIVER=default
# leaves the choice to SDL (its own order of drivers, as a player's machine has it).
# A benchmark to run by hand: it is not one of the tests.
set -euo pipefail
rounds=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
[ $# -gt 0 ] || set -- build/bin
clicks=${CLICKS:-20}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
audio=$SDL_AUDIODRIVER
[ "$SDL_AUDIODRIVER" = default ] && unset SDL_AUDIODRIVER
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"
new_work_folder
stop_left_on_exit
start_xvfb

bare=$(cd "$1" && pwd)/talvo-bare-window
probe=$(cd "$1" && pwd)/talvo-input-latency
[ -x "$bare" ] && [ -x "$probe" ] || { echo "no talvo-bare-window or talvo-input-latency in $1"; exit 1; }
names=()
dirs=()
copy_builds "$@"
names+=(bare-window)
dirs+=("$work")

# one N: starts program N, clicks and moves, prints one line a click ("from-click from-move").
one() {
  local prog=./talvo args=()
  # The bare window draws a pointer of its own, as talvo does, for there to be one to see move.
  [ "$1" -eq $((${#names[@]} - 1)) ] && prog=$bare && args=(--pointer)
  (cd "${dirs[$1]}" && exec "$prog" "${args[@]}" >"$work/out.$1" 2>&1) &
  talvo_pid=$!
  if [ "$prog" = ./talvo ]; then
    find_talvo_window >&2
  else
    for _ in $(seq 1 200); do xwininfo -name bare >/dev/null 2>&1 && break; sleep 0.05; done
  fi
  sleep 2
  "$probe" "$clicks" "${coords[@]}"
  kill "$talvo_pid" 2>/dev/null || true
  wait "$talvo_pid" 2>/dev/null || true
  talvo_pid=""
}
# The button and two plain spots of the welcome screen, left of its buttons, where the first
# build's window has them (the bare window is as large and placed alike).
(cd "${dirs[0]}" && exec ./talvo >/dev/null 2>&1) &
talvo_pid=$!
find_talvo_window
coords=("$(at_x 322)" "$(at_y 229)" "$(at_x 60)" "$(at_y 238)" "$(at_x 150)" "$(at_y 238)")
kill "$talvo_pid"
wait "$talvo_pid" 2>/dev/null || true
declare -A times
for _ in $(seq 1 "$rounds"); do
  for n in "${!names[@]}"; do times[$n]+="$(one "$n" | tr '\n' ';')"; done
done

echo "Input to frame: a click, the pointer moved 10 ms later; $rounds rounds of $clicks clicks," \
  "alternating (audio: $audio)"
printf '%-28s %8s %10s %8s %8s %11s %8s %6s\n' program min-ms median-ms p90-ms max-ms from-click \
  ratio misses
# stats: the minimum, median, 90th percentile and maximum of the numbers on standard input.
stats() {
  sort -n | awk '{a[NR] = $1} END {
    printf "%s %s %s %s\n", a[1], (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2),
      a[int(NR * 0.9 + 0.999)], a[NR] }'
}
base=""
last=$((${#names[@]} - 1))
for n in "$last" $(seq 0 $((last - 1))); do
  lines=$(tr ';' '\n' <<<"${times[$n]}" | grep .)
  misses=$(grep -c miss <<<"$lines" || true)
  read -r mn md p9 mx < <(grep -v miss <<<"$lines" | awk '{print $2}' | stats)
  read -r _ cmd _ _ < <(grep -v miss <<<"$lines" | awk '{print $1}' | stats)
  [ -n "$base" ] || base=$md
  awk -v p="${names[$n]}" -v a="$mn" -v b="$md" -v e="$p9" -v c="$mx" -v d="$cmd" -v base="$base" \
    -v m="$misses" \
    'BEGIN { printf "%-28s %8.1f %10.1f %8.1f %8.1f %11.1f %8.2f %6d\n", p, a, b, e, c, d, b / base, m }'
done
