#!/usr/bin/env bash
# Plays every headless script of the tests with two builds and compares what each left, byte for
# byte: the log, every screenshot and every file of the game's folder (TALVO.DAT above all). For a
# change that must not change what the player sees or what the game keeps.
#   scripts/compare-builds.sh OLD/build/bin NEW/build/bin
# Each script runs in a fresh folder with the shipped data files of the build it runs with, with the
# mouse and without; the deals of talvo-bench (100 of them, as it plays them) run too. Exit code 0
# when every run of the two builds left the same bytes.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 OLD_BIN NEW_BIN" >&2
  exit 2
fi
old_bin=$(realpath "$1")
new_bin=$(realpath "$2")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap '[[ -n "${KEEP:-}" ]] || rm -rf "$work"' EXIT

# The deals of talvo-bench: help off and Play Game, then each deal bet, picked, drawn and paid.
deals="$work/bench_deals.script"
{
  printf 'clock 1234\nwait 1000\nclick 322 229\nclick 322 253\nkey Esc\n'
  for ((d = 0; d < 100; ++d)); do
    printf 'wait 1000\nclick 203 62\nclick 305 62\nwait 1000\n'
    row=$((d % 13))
    for x in 75 156 237 318; do printf 'click %d %d\n' $((x + 5)) $((20 + 14 * row + 5)); done
    printf 'key Ctrl+T\nwait 20000\nkey Enter\n'
  done
  printf 'wait 1000\nclick 305 182\n'
} >"$deals"

# One run: the folder, its shots and its log under $work/SIDE/NAME.
play() {
  local side=$1 bin=$2 script=$3 name=$4
  shift 4
  local out="$work/$side/$name"
  mkdir -p "$out/game" "$out/shots"
  cp "$bin/TALVO.DAT" "$bin/TALVO.SNG" "$out/game/"
  local code=0
  "$bin/talvo-headless" "$@" --shots "$out/shots" --log "$out/log" "$out/game" "$script" \
    >"$out/stdout" 2>"$out/stderr" || code=$?
  echo "$code" >"$out/exit"
}

failed=0
runs=0
shots=0
for script in "$src"/tests/scenarios/*.script "$src"/tests/web/*.script "$deals"; do
  base=$(basename "$script" .script)
  for mouse in mouse no-mouse; do
    name="$base.$mouse"
    flags=()
    [[ $mouse == no-mouse ]] && flags=(--no-mouse)
    play old "$old_bin" "$script" "$name" "${flags[@]}"
    play new "$new_bin" "$script" "$name" "${flags[@]}"
    runs=$((runs + 1))
    shots=$((shots + $(find "$work/new/$name/shots" -name '*.png' | wc -l)))
    if ! diff -r "$work/old/$name" "$work/new/$name" >"$work/diff" 2>&1; then
      echo "DIFFERENT: $name"
      head -5 "$work/diff"
      failed=1
    fi
  done
done
if [[ $failed -eq 0 ]]; then
  echo "the same bytes: $runs runs (logs, exit codes, $shots shots, the game folders)"
fi
exit $failed
