#!/usr/bin/env bash
# Builds the game as a web page into build-web/site/ (index.html, index.js, index.wasm and
# index.data with TALVO.DAT and TALVO.SNG), with Debian's Emscripten (scripts/install-deps.sh).
# The build-time tools (assetc, talvo-data) run on this machine: a native build of them comes first,
# in build-web/host/, or in the native build folder TALVO_HOST_BUILD names (./test.sh's build/).
#   Usage: [TALVO_HOST_BUILD=DIR] scripts/build-web.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:--j8}"
host="${TALVO_HOST_BUILD:-build-web/host}"

if [ -z "${TALVO_HOST_BUILD:-}" ]; then
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=Release -DTALVO_TESTS=OFF >/dev/null
fi
cmake --build "$host" "$jobs" --target assetc talvo_data_files

# Debian's Emscripten comes with its system libraries built (a frozen cache): nothing to fetch.
# Its JavaScript tools need Debian's node modules (acorn, terser), which a node not from Debian
# does not look for by itself.
if [ -d /usr/share/nodejs ]; then export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"; fi
emcmake cmake -S . -B build-web/wasm -DCMAKE_BUILD_TYPE=Release \
  -DTALVO_HOST_BIN="$(cd "$host" && pwd)/bin" >/dev/null
cmake --build build-web/wasm "$jobs" --target talvo-web

rm -rf build-web/site
mkdir -p build-web/site
cp build-web/wasm/site/index.{html,js,wasm,data} build-web/site/
ls -l build-web/site
