#!/usr/bin/env bash
# The real window at rest: starts talvo (with its data files) under Xvfb, lets it settle on its first
# screen, then measures over a number of seconds how much CPU it used and how much memory it holds.
#   bench/idle_window.sh [BUILD_BIN_DIR] [SECONDS]
set -euo pipefail
bin=${1:-build/bin}
seconds=${2:-10}
source "$(dirname "$0")/../tests/e2e/x11_helpers.sh"
new_work_folder
cp "$bin/talvo" "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$work/"

start_xvfb 161 199

(cd "$work" && exec ./talvo >/dev/null 2>&1) &
talvo_pid=$!
sleep 3  # the first screen is drawn and the game waits for the player

ticks() { awk '{print $14 + $15}' "/proc/$talvo_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$talvo_pid/status")
hwm_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$talvo_pid/status")
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v rss="$rss_kb" -v hwm="$hwm_kb" \
  'BEGIN { printf "idle CPU: %.3f%% of one core over %d s\nRSS: %.1f MiB (peak %.1f MiB)\n",
           100 * t / hz / s, s, rss / 1024, hwm / 1024 }'
