#!/usr/bin/env bash
# The pointer swept over the betting menu: the CPU the real window spends following it.
#   bench/pointer_sweep.sh [MOVES] [BUILD_BIN_DIR ...]      (default: 1000 moves, build/bin)
# For each build given (the old one and the new one, to compare them side by side), talvo is started
# under an Xvfb of its own with help switched off, brought to the betting menu ("Help Off", "Play
# Game", Esc), and the pointer is moved MOVES times over the menu, 10 ms apart (one xdotool run, so
# about 100 moves a second), round the buttons and the money panel. Prints, per build, the moves a
# second reached and the CPU over the sweep: talvo's (all its threads, /proc/PID/task/*/schedstat)
# and the X server's (in clock ticks), each as a share of one core.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise; SDL_AUDIODRIVER=default
# leaves the choice to SDL (its own order of drivers, as a player's machine has it).
# A benchmark to run by hand: it is not one of the tests.
set -euo pipefail
moves=1000
if [[ ${1:-} =~ ^[0-9]+$ ]]; then moves=$1; shift; fi
[ $# -gt 0 ] || set -- build/bin
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
audio=$SDL_AUDIODRIVER
[ "$SDL_AUDIODRIVER" = default ] && unset SDL_AUDIODRIVER
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"

cpu_ns() {
  local t=0 f
  for f in /proc/"$1"/task/*/schedstat; do t=$((t + $(cut -d' ' -f1 "$f" 2>/dev/null || echo 0))); done
  echo "$t"
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

stop_left_on_exit
declare -a rows
for bin in "$@"; do
  name=$(build_name "$bin")
  talvo=$bin/talvo
  work=$(mktemp -d)
  xvfb_pid=""
  talvo_pid=""
  start_game
  to_betting_menu
  path=()
  for i in $(seq 1 "$moves"); do
    path+=(mousemove "$(at_x $((20 + (i * 7) % 600)))" "$(at_y $((60 + (i * 3) % 140)))" sleep 0.01)
  done
  a=$(cpu_ns "$talvo_pid"); xa=$(ticks "$xvfb_pid"); t0=$(date +%s%N)
  xdotool "${path[@]}"
  b=$(cpu_ns "$talvo_pid"); xb=$(ticks "$xvfb_pid"); t1=$(date +%s%N)
  rows+=("$name $((t1 - t0)) $((b - a)) $((xb - xa))")
  kill "$talvo_pid" 2>/dev/null || true
  wait "$talvo_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
done
talvo_pid=""
xvfb_pid=""

hz=$(getconf CLK_TCK)
echo "The pointer moved $moves times over the betting menu"
printf '%-26s %10s %12s %12s\n' build moves/s "talvo-%" "X-server-%"
for r in "${rows[@]}"; do
  read -r b wall cpu xt <<<"$r"
  awk -v b="$b" -v m="$moves" -v w="$wall" -v c="$cpu" -v x="$xt" -v hz="$hz" \
    'BEGIN { printf "%-26s %10.1f %12.2f %12.1f\n", b, m / (w / 1e9), 100 * c / w,
             100 * x / hz / (w / 1e9) }'
done
