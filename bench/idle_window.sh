#!/usr/bin/env bash
# The real window at rest: how often talvo wakes up while it waits for the player, the CPU that
# costs, and the memory it holds, on each screen where it waits.
#   bench/idle_window.sh [SECONDS] [--window WxH] [BUILD_BIN_DIR ...]
#       (default: 10 s, the game's own window size, build/bin)
# For each build given (the old one and the new one, say, to compare them side by side), talvo and
# its data files are copied into a folder of their own and started under an Xvfb of their own, with
# help switched off, then left at rest SECONDS on each of these screens:
#   welcome  the welcome screen, 3 s after the window came up;
#   menu     the betting menu: "Help Off", "Play Game", Esc to cut the song short, 9 s for it to end;
#   picker   the card grid: "$.25", "1 Ticket";
#   results  the results banner: a card of each suit, Ctrl+T, 9 s for the draw and the fanfare;
#   options  the options screen: Enter on the banner, then "Options";
#   editor   the name editor of "Save Color", its bar blinking.
# Measured on each, summed over all the process's threads: the voluntary context switches (each a
# sleep the thread woke up from; /proc/PID/task/*/status) and the CPU time in nanoseconds
# (/proc/PID/task/*/schedstat), looked at five times a second so that a thread that ends meanwhile
# (the audio thread, say) is counted up to its last look; at the end, RSS and PSS
# (/proc/PID/smaps_rollup). "threads" is those there at the end / all that were seen.
# Last, the same for the bare SDL window (talvo-bare-window, from the first build given, at the same
# size), 3 s after it came up: the floor that the memory of the window and its libraries sets.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise, so that the audio thread is
# there to be counted on a machine without a sound card; SDL_AUDIODRIVER=default leaves the choice to
# SDL. A screenshot of each screen is kept in $IDLE_SHOTS (default: a folder in /tmp, printed at
# the end), to check that each run got there.
# A benchmark to run by hand: it is not one of the tests.
set -euo pipefail
seconds=10
window=""
if [[ ${1:-} =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
if [ "${1:-}" = --window ]; then window=$2; shift 2; fi
[ $# -gt 0 ] || set -- build/bin
bare=$(cd "$1" && pwd)/talvo-bare-window
[ -x "$bare" ] || { echo "no talvo-bare-window in $1"; exit 1; }
size=${window:-1120x840}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
audio=$SDL_AUDIODRIVER
[ "$SDL_AUDIODRIVER" = default ] && unset SDL_AUDIODRIVER
shots=${IDLE_SHOTS:-$(mktemp -d /tmp/idle-shots.XXXXXX)}
mkdir -p "$shots"
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"
xvfb_screen_for "$size"

# counts PID: one line per thread: "tid voluntary_switches cpu_ns".
counts() {
  local t
  for t in /proc/"$1"/task/*; do
    local v c
    v=$(awk '/^voluntary_ctxt_switches:/ {print $2}' "$t/status" 2>/dev/null) || continue
    c=$(awk '{print $1}' "$t/schedstat" 2>/dev/null) || continue
    [ -n "$v" ] && [ -n "$c" ] && echo "${t##*/} $v $c"
  done
}

# measure PID: over $seconds, prints "switches cpu_ns threads rss_kib pss_kib": the sums of what
# each thread did from the first look (or its start) to its last, how many threads there were, and
# the memory held at the end.
measure() {
  local samples
  samples=$(for i in $(seq 0 $((seconds * 5))); do
    counts "$1" | sed "s/^/$i /"
    [ "$i" -lt $((seconds * 5)) ] && sleep 0.2
  done)
  awk '{
      if ($1 == 0) { v0[$2] = $3; c0[$2] = $4 }
      v[$2] = $3; c[$2] = $4; last = $1; seen[$2] = $1
    }
    END {
      for (t in v) {
        sw += v[t] - (t in v0 ? v0[t] : 0); cpu += c[t] - (t in c0 ? c0[t] : 0); threads++
        if (seen[t] == last) now++
      }
      printf "%d %d %d/%d ", sw, cpu, now, threads
    }' <<<"$samples"
  awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {printf "%d %d\n", r, p}' "/proc/$1/smaps_rollup"
}

declare -a rows
run_build() {
  local bin=$1 name tag
  name=$(build_name "$bin")
  tag=${name//\//_}
  work=$(mktemp -d)
  cp "$bin/talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  start_xvfb
  (cd "$work" && exec ./talvo ${window:+--window "$window"} >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  sleep 3
  shot_and_measure welcome

  click 322 229  # "Help On" becomes "Help Off"
  click 322 253  # "Play Game"
  xdotool key Escape
  sleep 9
  shot_and_measure menu

  click 203 62   # "$.25"
  click 305 62   # "1 Ticket"
  shot_and_measure picker

  click 80 25    # 2 of hearts
  click 161 39   # 3 of clubs
  click 242 53   # 4 of diamonds
  click 323 67   # 5 of spades
  xdotool key ctrl+t
  sleep 9        # the four cards turn one second apart, then the banner and its sound
  shot_and_measure results

  xdotool key Return
  sleep 1
  click 203 182  # "Options", with its click sound
  shot_and_measure options

  click 547 300  # "Save Color": the name editor
  shot_and_measure editor

  stop_talvo_and_xvfb
  rm -rf "$work"
}
shot_and_measure() {
  import -window root "$shots/$tag-$1.png"
  rows+=("$name $1 $(measure "$talvo_pid")")
}

run_bare() {
  name=bare-window
  tag=bare-window
  start_xvfb
  "$bare" "$size" &
  talvo_pid=$!
  window_name=bare find_talvo_window
  sleep 3
  shot_and_measure window
  stop_talvo_and_xvfb
}

stop_left_on_exit
for bin in "$@"; do run_build "$bin"; done
run_bare

echo "At rest for $seconds s on each screen, window $size (audio: $audio); screenshots in $shots"
printf '%-26s %-8s %9s %8s %12s %7s %8s %8s\n' build screen wake-ups per-s cpu-ns "cpu-%" rss-MiB pss-MiB
for r in "${rows[@]}"; do
  read -r b s sw cpu th rss pss <<<"$r"
  awk -v b="$b" -v s="$s" -v sw="$sw" -v cpu="$cpu" -v sec="$seconds" -v rss="$rss" -v pss="$pss" \
    'BEGIN { printf "%-26s %-8s %9d %8.1f %12d %7.3f %8.1f %8.1f\n", b, s, sw, sw / sec, cpu,
             100 * cpu / (sec * 1e9), rss / 1024, pss / 1024 }'
done
echo "(threads at the end / seen:$(for r in "${rows[@]}"; do read -r b s sw cpu th rest <<<"$r"; printf ' %s' "$th"; done))"
