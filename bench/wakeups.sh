#!/usr/bin/env bash
# How often the real program wakes up while it waits for the player, and how much CPU that costs.
#   bench/wakeups.sh [SECONDS] [BUILD_BIN_DIR ...]      (default: 10 s, build/bin)
# For each build given (e.g. the old one and the new one, to compare them side by side), talvo and its
# data files are copied into a folder of their own and started under an Xvfb of their own, then left
# at rest on four screens, SECONDS each:
#   welcome  the welcome screen, 3 s after the window came up;
#   menu     the betting menu: help switched off on the welcome screen, "Play Game", Esc to cut the
#            song short, 7 s for the song to end, then 2 s more;
#   options  the options screen ("Options"), from just after the click's sound;
#   editor   the name editor of "Save Color", from just after the click's sound, its bar blinking.
# On each, the voluntary context switches (each one a sleep the thread woke up from) and the CPU
# time are summed over all the process's threads (/proc/PID/task/*/status voluntary_ctxt_switches,
# /proc/PID/task/*/schedstat first field). A thread that ends during a measurement (the audio
# thread, say) is counted up to the last look at it; the table gives the threads there at the end /
# all that were seen.
# Audio goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise, so that the audio thread is
# there to be counted on a machine without a sound card. A screenshot of each screen is kept in
# $WAKEUPS_SHOTS (default: a folder in /tmp, printed at the end) to check that each run got there.
# A benchmark to run by hand: it is not one of the tests.
set -euo pipefail
seconds=${1:-10}
shift || true
[ $# -gt 0 ] || set -- build/bin
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
shots=${WAKEUPS_SHOTS:-$(mktemp -d /tmp/wakeups-shots.XXXXXX)}
mkdir -p "$shots"
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"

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

# measure PID: over $seconds, looking at the threads five times a second (so that a thread that ends
# meanwhile is counted up to its last look), prints "switches cpu_ms threads": the sums of what each
# thread did from the first look (or its start) to its last, and how many threads there were.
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
      printf "%d %.1f %d/%d\n", sw, cpu / 1e6, now, threads
    }' <<<"$samples"
}

declare -a rows
run_build() {
  local bin=$1 name
  name=$(cd "$bin/../.." 2>/dev/null && basename "$PWD")/$(basename "$bin")
  work=$(mktemp -d)
  cp "$bin/talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"
  start_xvfb 161 199
  (cd "$work" && exec ./talvo >"$work/talvo.out" 2>&1) &
  talvo_pid=$!
  find_talvo_window
  local tag=${name//\//_}
  sleep 3
  import -window root "$shots/$tag-welcome.png"
  rows+=("$name welcome $(measure "$talvo_pid")")

  click 322 229  # "Help On" becomes "Help Off"
  click 322 253  # "Play Game"
  xdotool key Escape
  sleep 7
  sleep 2
  import -window root "$shots/$tag-menu.png"
  rows+=("$name menu $(measure "$talvo_pid")")

  click 203 182  # "Options", with its click sound
  import -window root "$shots/$tag-options.png"
  rows+=("$name options $(measure "$talvo_pid")")

  click 547 300  # "Save Color": the name editor, with its click sound
  import -window root "$shots/$tag-editor.png"
  rows+=("$name editor $(measure "$talvo_pid")")

  kill -TERM "$talvo_pid"
  wait "$talvo_pid" || true
  talvo_pid=""
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  rm -rf "$work"
}

trap '[ -n "${talvo_pid:-}" ] && kill "$talvo_pid" 2>/dev/null; [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
talvo_pid=""
xvfb_pid=""
for bin in "$@"; do run_build "$bin"; done

echo "At rest for $seconds s (audio: $SDL_AUDIODRIVER); screenshots in $shots"
printf '%-28s %-8s %10s %10s %8s %8s\n' build screen wake-ups per-second cpu-ms threads
for r in "${rows[@]}"; do
  read -r b s sw cpu th <<<"$r"
  printf '%-28s %-8s %10d %10.1f %8.1f %8s\n' "$b" "$s" "$sw" "$(awk -v a="$sw" -v s="$seconds" 'BEGIN{print a/s}')" "$cpu" "$th"
done
