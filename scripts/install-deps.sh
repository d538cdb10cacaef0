#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Talvo need, when any is missing:
# the web page too (Debian's Emscripten, with its own C APIs only, Chromium for its tests, eslint
# for its JavaScript), and the Debian package (dpkg-dev for its flags and dependencies; the checks
# of its desktop entry, metainfo and manual page); rsync, for the test that a backup sees every
# save; XTEST's headers for the input-to-frame benchmark; Xlib's and its extensions' headers, for
# what the window asks of the X server itself and the picture it hands it through shared memory.
# Runs as root, or through sudo.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libx11-dev libxext-dev libpng-dev libspeechd-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick xdotool libxtst-dev
  clang libclang-rt-14-dev clang-format
  python3 rsync
  emscripten chromium eslint
  dpkg-dev desktop-file-utils appstream man-db
)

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
