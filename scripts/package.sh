#!/usr/bin/env bash
# Builds the Debian package of Settings in build-package/ and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Compile and link with the flags Debian builds its own packages with.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DSETTINGS_BUILD_TESTS=OFF -DSETTINGS_BUILD_BENCH=OFF >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/dpx508-settings_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/dpx508-settings_*.deb
