#!/usr/bin/env bash
# Time to first frame: from starting the program to its first picture sent to the window (not the
# black it is cleared to), for talvo against a bare SDL window of the same size drawn the same way.
#   bench/first_frame.sh [RUNS] [BUILD_BIN_DIR ...]      (default: 30 runs, build/bin)
# Each build's talvo (with its data files, in a folder of its own) and the first build's
# talvo-bare-window are started in turn, RUNS times each, alternating, on one Xvfb, each with
# talvo-first-frame loaded (LD_PRELOAD), which ends the program at its first picture; the whole run
# of each, timed from outside, is what is counted. Prints the minimum, median and maximum in ms and
# each median over the bare window's. The machine may be busy: compare the ratios.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise; SDL_AUDIODRIVER=default
# leaves the choice to SDL (its own order of drivers, as a player's machine has it).
# A benchmark to run by hand: it is not one of the tests.
set -euo pipefail
runs=30
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
[ $# -gt 0 ] || set -- build/bin
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
audio=$SDL_AUDIODRIVER
[ "$SDL_AUDIODRIVER" = default ] && unset SDL_AUDIODRIVER
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"
new_work_folder
start_xvfb

bare=$(cd "$1" && pwd)/talvo-bare-window
shim=$(cd "$1" && pwd)/talvo-first-frame.so
[ -x "$bare" ] && [ -f "$shim" ] || { echo "no talvo-bare-window or talvo-first-frame.so in $1"; exit 1; }
names=(bare-window)
dirs=("$work")
copy_builds "$@"

# one N: runs program N once, in its folder; prints the milliseconds it took.
one() {
  local prog=$bare t0 t1
  [ "$1" -gt 0 ] && prog=./talvo
  t0=$(date +%s%N)
  (cd "${dirs[$1]}" && LD_PRELOAD=$shim exec "$prog" >/dev/null 2>&1) || true
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
declare -A times
for _ in 1 2 3; do for n in "${!names[@]}"; do one "$n" >/dev/null; done; done  # warm the caches
for _ in $(seq 1 "$runs"); do
  for n in "${!names[@]}"; do times[$n]+="$(one "$n") "; done
done

echo "Time to first frame, $runs runs each, alternating (audio: $audio)"
printf '%-28s %9s %9s %9s %8s\n' program min-ms median-ms max-ms ratio
base=""
for n in "${!names[@]}"; do
  read -r mn md mx < <(tr ' ' '\n' <<<"${times[$n]}" | grep . | sort -n |
    awk '{a[NR] = $1} END {printf "%d %d %d\n", a[1], (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2), a[NR]}')
  [ -n "$base" ] || base=$md
  awk -v p="${names[$n]}" -v a="$mn" -v b="$md" -v c="$mx" -v base="$base" \
    'BEGIN { printf "%-28s %9.1f %9.1f %9.1f %8.2f\n", p, a / 1000, b / 1000, c / 1000, b / base }'
done
