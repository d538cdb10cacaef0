#!/usr/bin/env bash
# Makes the Debian package of the game: a Release build in build-package/ for the prefix /usr, with
# the compiler and linker flags Debian builds its own packages with (dpkg-buildflags: -O2, the stack
# protector, fortified sources, read-only relocations), then `cpack -G DEB`. Prints the path of the
# package, build-package/talvo_<version>_amd64.deb, alone on stdout (the build's output goes to
# stderr). Arguments go to the build (default -j4).
# Install it with `sudo apt install ./build-package/talvo_2.0.0_amd64.deb`.
# Needs dpkg-dev: dpkg-buildflags, and dpkg-shlibdeps for the package's dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTALVO_TESTS=OFF \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" "${@:--j4}" >&2
rm -f "$build"/talvo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=("$build"/talvo_*.deb)
echo "$PWD/${deb[0]}"
