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
fuzz=0
for pass in "${passes[@]}"; do
  case "$pass" in
    plain | sanitizers) ;;
    fuzz) fuzz=1 ;;
    *) echo "unknown pass: $pass (plain, sanitizers or fuzz)" >&2; exit 2 ;;
  esac
done
if [ "$fuzz" = 1 ] && ! command -v clang++ >/dev/null; then
  echo "the fuzz pass is skipped: clang++ is not installed"
  fuzz=0
fi

bash scripts/setup.sh
jobs="$(nproc)"
# The real-display tests spend most of their time waiting for windows, so
# more of them run at once than there are processors.
display_jobs=$((jobs * 4))
fuzz_build=build-fuzz
# The test builds carry line tables only (-g1): enough for every backtrace
# and sanitizer report to name its lines, and a third less to compile than
# full debug information (on two processors the plain build takes 209 s
# instead of 270, the sanitizer build 110 s instead of 163).
line_tables=-g1

fuzz_pid=""
# Runs the fuzzers of a build folder in the background, beside the
# real-display tests, on a machine with processors to spare for them (each
# fuzzer keeps one busy; on fewer, they would run fewer inputs in their time).
start_fuzzers() {
  bash scripts/fuzz.sh "$1" "${FUZZ_SECONDS:-30}" >"$1/fuzz.log" 2>&1 &
  fuzz_pid=$!
}
finish_fuzzers() {
  local status=0
  wait "$fuzz_pid" || status=1
  echo "=== fuzz ($1)"
  cat "$1/fuzz.log"
  fuzz=0
  return "$status"
}

# Builds a folder and runs its tests: the unit and window tests on all
# processors, then the real-display tests side by side (the fuzzers beside
# them, when this folder holds them and they are to run).
build_and_test() {
  local build="$1" with_fuzzers="$2"
  shift 2
  cmake -S . -B "$build" "$@" >/dev/null
  cmake --build "$build" -j"$jobs"
  local status=0
  ctest --test-dir "$build" --output-on-failure -j"$jobs" -L unit || status=1
  [ "$with_fuzzers" = 1 ] && start_fuzzers "$build"
  ctest --test-dir "$build" --output-on-failure -j"$display_jobs" -L real-display || status=1
  if [ "$with_fuzzers" = 1 ]; then finish_fuzzers "$build" || status=1; fi
  return "$status"
}

for pass in "${passes[@]}"; do
  case "$pass" in
    plain)
      echo "=== plain"
      build_and_test build 0 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $line_tables -DNDEBUG"
      bash tests/package/check_package.sh build
      ;;
    sanitizers)
      echo "=== sanitizers"
      # The real-display tests end the program by its window's close, so
      # LeakSanitizer looks at every run. With clang, the fuzzers build there
      # too, from libraries compiled already: no build of their own.
      cc=gcc cxx=g++ with_fuzzers=0
      if command -v clang++ >/dev/null; then
        cc=clang cxx=clang++ fuzz_build=build-asan
        [ "$jobs" -lt 8 ] || with_fuzzers="$fuzz"
      fi
      # A folder set up before with another compiler is set up afresh: the
      # compiler of a configured folder cannot change.
      fresh=()
      if [ -f build-asan/CMakeCache.txt ]; then
        configured="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-asan/CMakeCache.txt)"
        [ "$configured" = "$cxx" ] || [ "$configured" = "$(command -v "$cxx")" ] || fresh=(--fresh)
      fi
      build_and_test build-asan "$with_fuzzers" "${fresh[@]}" -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="$line_tables" -DSETTINGS_SANITIZE=ON
      ;;
    fuzz)
      # Done already beside the sanitizer build's real-display tests, or
      # here: with the sanitizer build's fuzzers, or in a build of the
      # fuzzers alone.
      if [ "$fuzz" = 1 ]; then
        echo "=== fuzz ($fuzz_build)"
        bash scripts/fuzz.sh "$fuzz_build" "${FUZZ_SECONDS:-30}"
        fuzz=0
      fi
      ;;
  esac
done
