#!/usr/bin/env bash
# Fails, naming each problem, when the web page's JavaScript (src/platform/web/web_page.js, linked
# into the page with --js-library) breaks a rule of src/platform/web/.eslintrc.json: Debian's
# eslint, with the browser's and Emscripten's names declared there. Exits 77 (skipped) where
# eslint is not installed (scripts/install-deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v eslint >/dev/null; then
  echo "skipped: eslint is not installed (apt-get install eslint)"
  exit 77
fi
# Debian's eslint finds its modules through NODE_PATH when the node that runs it is not Debian's.
if [ -d /usr/share/nodejs ]; then export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"; fi
files=(src/platform/web/web_page.js)
# The plain "unix" report: eslint's default one needs node-chalk, which Debian's eslint only
# recommends.
eslint --format unix --max-warnings 0 "${files[@]}"
echo "eslint: ${files[*]} clean"
