#!/usr/bin/env bash
# Installs what the web build and trying it in a browser need, on top of scripts/install-deps.sh:
# Debian's Emscripten (its own C APIs only: nothing is downloaded at build time) and Chromium.
# Kept apart while the web build is not part of ./test.sh. Runs as root, or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

packages=(emscripten chromium)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
