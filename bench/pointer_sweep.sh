#!/usr/bin/env bash
# The pointer swept over the betting menu: the CPU the real window spends following it, against a
# bare SDL window that is swept the same way and draws nothing.
#   bench/pointer_sweep.sh [MOVES] [--window WxH] [--rounds N] [--bare-pointer] [BUILD_BIN_DIR ...]
#       (default: 1000 moves, the game's own window size, 1 round, build/bin)
# --bare-pointer: the bare window draws a pointer of its own at every move (a white square, sent to
# the X server as talvo sends its pointer), the floor of any window that draws its own pointer.
# For each build given (the old one and the new one, to compare them side by side), talvo is started
# under an Xvfb of its own (as big as the window needs) with help switched off, brought to the
# betting menu ("Help Off", "Play Game", Esc), and the pointer is moved MOVES times over the menu,
# 10 ms apart (one xdotool run, so about 100 moves a second), round the buttons and the money panel.
# The bare window (talvo-bare-window, from the first build given, at the same size) gets the same
# moves over the same part of its window. The builds and the bare window take turns, N rounds of
# them. Prints, per run, the moves a second reached and the CPU over the sweep: the program's (all
# its threads, /proc/PID/task/*/schedstat) and the X server's (in clock ticks), each as a share of
# one core; then per program the medians, and its CPU over the bare window's.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise; SDL_AUDIODRIVER=default
# leaves the choice to SDL (its own order of drivers, as a player's machine has it).
# A benchmark to run by hand: it is not one of the tests.
set -euo pipefail
moves=1000
window=""
rounds=1
bare_args=()
if [[ ${1:-} =~ ^[0-9]+$ ]]; then moves=$1; shift; fi
while [ $# -gt 0 ]; do
  case $1 in
    --window) window=$2; shift 2;;
    --rounds) rounds=$2; shift 2;;
    --bare-pointer) bare_args=(--pointer); shift;;
    *) break;;
  esac
done
[ $# -gt 0 ] || set -- build/bin
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
audio=$SDL_AUDIODRIVER
[ "$SDL_AUDIODRIVER" = default ] && unset SDL_AUDIODRIVER
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"
bare=$(cd "$1" && pwd)/talvo-bare-window
[ -x "$bare" ] || { echo "no talvo-bare-window in $1"; exit 1; }
size=${window:-1120x840}
xvfb_screen_for "$size"

cpu_ns() {
  local t=0 f
  for f in /proc/"$1"/task/*/schedstat; do t=$((t + $(cut -d' ' -f1 "$f" 2>/dev/null || echo 0))); done
  echo "$t"
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# sweep NAME: the moves over the screen rows 60-200 of the picture in the window found; adds a row.
sweep() {
  local path=() i a b xa xb t0 t1
  for i in $(seq 1 "$moves"); do
    path+=(mousemove "$(at_x $((20 + (i * 7) % 600)))" "$(at_y $((60 + (i * 3) % 140)))" sleep 0.01)
  done
  a=$(cpu_ns "$talvo_pid"); xa=$(ticks "$xvfb_pid"); t0=$(date +%s%N)
  xdotool "${path[@]}"
  b=$(cpu_ns "$talvo_pid"); xb=$(ticks "$xvfb_pid"); t1=$(date +%s%N)
  rows+=("$1 $((t1 - t0)) $((b - a)) $((xb - xa))")
}

stop_left_on_exit
declare -a rows
for _ in $(seq 1 "$rounds"); do
  for bin in "$@"; do
    talvo=$bin/talvo
    work=$(mktemp -d)
    start_game ${window:+--window "$window"}
    to_betting_menu
    sweep "$(build_name "$bin")"
    stop_talvo_and_xvfb
    rm -rf "$work"
  done
  start_xvfb
  "$bare" "$size" "${bare_args[@]}" &
  talvo_pid=$!
  window_name=bare find_talvo_window
  sleep 1
  sweep bare-window
  stop_talvo_and_xvfb
done

hz=$(getconf CLK_TCK)
echo "The pointer moved $moves times over the betting menu, window ${size}, $rounds round(s)"
printf '%-26s %10s %12s %12s\n' program moves/s "cpu-%" "X-server-%"
table=$(for r in "${rows[@]}"; do
  read -r b wall cpu xt <<<"$r"
  awk -v b="$b" -v m="$moves" -v w="$wall" -v c="$cpu" -v x="$xt" -v hz="$hz" \
    'BEGIN { printf "%-26s %10.1f %12.2f %12.1f\n", b, m / (w / 1e9), 100 * c / w,
             100 * x / hz / (w / 1e9) }'
done)
echo "$table"
echo "Medians:"
printf '%-26s %10s %12s %12s %12s\n' program moves/s "cpu-%" "X-server-%" "cpu/bare"
echo "$table" | awk '
  function median(list, n,   i, j, t, v) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 }
    ms[$1] = ms[$1] " " $2; cpu[$1] = cpu[$1] " " $3; xs[$1] = xs[$1] " " $4 }
  END {
    base = median(cpu["bare-window"])
    for (i = 1; i <= k; i++) {
      p = order[i]; c = median(cpu[p])
      printf "%-26s %10.1f %12.2f %12.1f %12.2f\n", p, median(ms[p]), c, median(xs[p]), (base > 0 ? c / base : 0)
    }
  }'
