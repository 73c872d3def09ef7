#!/usr/bin/env bash
# Builds Settings with its tests and runs them all: first a normal build,
# then the Debian package made from it, then a build under AddressSanitizer
# and UndefinedBehaviorSanitizer, real-display tests included, then the
# fuzzers for a short while each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
bash tests/package/check_package.sh build

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSETTINGS_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$jobs"
  # The real-display tests too: the program ends by its window's close there,
  # so LeakSanitizer looks at every run.
  ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi

# Each fuzzer for about half a minute from its seed corpus, when clang is there.
if [ "${SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
  bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-30}"
fi
