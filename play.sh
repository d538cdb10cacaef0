#!/usr/bin/env bash
# Installs what is missing, builds Talvo and starts it.
#   ./play.sh         the game in a window
#   ./play.sh --web   the game's web page, served on http://127.0.0.1:8000/ for a browser
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
case "${1:-}" in
  "")
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_TESTS=OFF >/dev/null
    cmake --build build -j"$(nproc)" --target talvo talvo_data_files
    exec build/bin/talvo
    ;;
  --web)
    scripts/build-web.sh -j"$(nproc)" >/dev/null
    echo "Talvo is served on http://127.0.0.1:8000/ (Ctrl+C stops it)"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
    ;;
  *)
    echo "usage: ./play.sh [--web]" >&2
    exit 2
    ;;
esac
