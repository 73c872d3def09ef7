#!/usr/bin/env bash
# Builds Settings and runs its tests, in up to three passes, each in a build
# folder of its own that compiles only what its pass runs:
#   plain       build/       the unit and window tests, the real-display
#                            tests and the Debian package made from the build
#   sanitizers  build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer
#                            on the unit and window tests and on the
#                            real-display tests that reach code they cannot;
#                            built with clang, it holds the fuzzers too
#   fuzz        the parsers' fuzzers, a short while each (clang): those of
#               the sanitizer build, or of build-fuzz/, which holds nothing else
#   bash scripts/test.sh [plain] [sanitizers] [fuzz]
# With no pass named, all three run. SKIP_SANITIZERS=1 and SKIP_FUZZ=1 leave
# a pass out; FUZZ_SECONDS sets each fuzzer's time. Any failure ends the run
# with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

passes=("$@")
if [ "${#passes[@]}" -eq 0 ]; then
  passes=(plain)
  [ "${SKIP_SANITIZERS:-0}" = 1 ] || passes+=(sanitizers)
  [ "${SKIP_FUZZ:-0}" = 1 ] || passes+=(fuzz)
fi
for pass in "${passes[@]}"; do
  case "$pass" in
    plain | sanitizers | fuzz) ;;
    *) echo "unknown pass: $pass (plain, sanitizers or fuzz)" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
jobs="$(nproc)"
# The real-display tests spend most of their time waiting for windows, so
# more of them run at once than there are processors.
display_jobs=$((jobs * 4))
fuzz_build=build-fuzz

# Builds and runs one build folder's tests: the unit and window tests first,
# each on all processors, then the real-display tests side by side.
build_and_test() {
  local build="$1"
  shift
  cmake -S . -B "$build" "$@" >/dev/null
  cmake --build "$build" -j"$jobs"
  local status=0
  ctest --test-dir "$build" --output-on-failure -j"$jobs" -L unit || status=1
  ctest --test-dir "$build" --output-on-failure -j"$display_jobs" -L real-display || status=1
  return "$status"
}

for pass in "${passes[@]}"; do
  echo "=== $pass"
  case "$pass" in
    plain)
      build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
      bash tests/package/check_package.sh build
      ;;
    sanitizers)
      # The real-display tests end the program by its window's close, so
      # LeakSanitizer looks at every run.
      # With clang, the fuzzers build there too, from libraries compiled
      # already: no build of their own.
      cc=gcc cxx=g++
      if command -v clang++ >/dev/null; then
        cc=clang cxx=clang++ fuzz_build=build-asan
      fi
      # A folder set up before with another compiler is set up afresh: the
      # compiler of a configured folder cannot change.
      fresh=()
      if [ -f build-asan/CMakeCache.txt ] &&
         ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$cxx")" build-asan/CMakeCache.txt; then
        fresh=(--fresh)
      fi
      build_and_test build-asan "${fresh[@]}" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=Debug -DSETTINGS_SANITIZE=ON
      ;;
    fuzz)
      if command -v clang++ >/dev/null; then
        bash scripts/fuzz.sh "$fuzz_build" "${FUZZ_SECONDS:-30}"
      else
        echo "skipped: clang++ is not installed"
      fi
      ;;
  esac
done
