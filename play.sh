#!/usr/bin/env bash
# Installs what is missing, builds Talvo and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target talvo talvo_data_files
exec build/bin/talvo
