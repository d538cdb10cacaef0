#!/usr/bin/env bash
# Installs what is missing, checks that every include runs down the layers of the code
# (scripts/check-layers.py), that every C and C++ file is formatted (scripts/check-format.sh) and
# that the web page's JavaScript passes eslint (scripts/check-js.sh), builds Talvo and runs every
# test: the normal build, then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short fuzz (clang's libFuzzer) of the data-file reader,
# talvo-data's text parser and the headless script parser, side by side, then the Debian package:
# made by scripts/package.sh, checked and started from a scratch root (tests/package), then the web
# page: built with Emscripten and played in headless Chromium (tests/web).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/check-layers.py
scripts/check-format.sh
scripts/check-js.sh
jobs=$(nproc)

# Every build sets what the tests need, whatever an earlier ./play.sh left in its cache
# (-DTALVO_TESTS=OFF), and a ctest that finds no tests fails.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON -DTALVO_TESTS=ON \
  >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTALVO_TESTS=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target record_fuzz data_text_fuzz script_fuzz
ctest --test-dir build-fuzz --output-on-failure --no-tests=error -j3 -R '_fuzz_short$'

deb=$(scripts/package.sh -j"$jobs")
tests/package/package_test.sh "$deb" build/bin/talvo-data

TALVO_HOST_BUILD=build scripts/build-web.sh -j"$jobs"
python3 tests/web/web_page_test.py build-web/site build/bin
