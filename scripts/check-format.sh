#!/usr/bin/env bash
# Fails, naming each file, when a C or C++ file of the project is not laid out as clang-format lays
# it out with the committed .clang-format (run `clang-format -i FILE` to mend it).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted (clang-format -i): %s\n' "${bad[@]}"
  exit 1
fi
echo "all ${#files[@]} C and C++ files formatted"
