#!/usr/bin/env bash
# Makes the golden pictures of tests/fixtures anew from a build, on purpose: after a change that is
# meant to change what those boxes of the screen show. Each test that compares a box with a golden
# picture writes the box instead (TALVO_REMAKE_PICTURES=1) into the source folder the build was
# made from. A test run never does this. Look at every picture it changed before committing it
# (git status tests/fixtures): a golden picture is only worth what the eye checked.
#
#   scripts/remake-test-pictures.sh [build folder]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

# The test programs are named after their files; these are the files that compare with one.
mapfile -t programs < <(grep -rl --include='*_test.cpp' 'golden::Differing' "$root/tests" |
                        xargs -n1 basename | sed 's/\.cpp$//' | sort)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "remake-test-pictures: no test compares with a golden picture" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "remake-test-pictures: $build/bin/$program is not built" >&2
    exit 1
  fi
  echo "== $program"
  TALVO_REMAKE_PICTURES=1 "$build/bin/$program" --gtest_brief=1 | grep '^remade ' || true
done
git -C "$root" status --short tests/fixtures
