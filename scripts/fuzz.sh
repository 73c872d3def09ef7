#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a short while
# from its seed corpus in tests/fuzz/corpus. Any crash, leak, timeout or
# running out of memory fails the run; the input that did it is kept in the
# build folder's fuzz-artifacts/.
#   bash scripts/fuzz.sh [build folder] [seconds per target]
# A build folder not yet configured is set up with clang for the fuzzers
# alone; one configured already with clang (the sanitizer build of
# scripts/test.sh) is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${2:-30}"
targets=(rtf_fuzz jpeg_fuzz base_address_fuzz switch_bank_fuzz system_tables_fuzz)

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSETTINGS_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
# Runs one fuzzer; its log and any input that failed it go to $artifacts.
fuzz() {
  local target="$1" scratch status=0
  # New inputs go to a scratch folder; the committed seeds stay as they are.
  scratch="$(mktemp -d)"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1
                 -artifact_prefix="$artifacts/$target-" -print_final_stats=1)
  # A /proc table can be megabytes long, and its slow cases only show there.
  [ "$target" = system_tables_fuzz ] && options+=(-max_len=2097152)
  "$build/tests/$target" "${options[@]}" "$scratch" "tests/fuzz/corpus/$target" >"$artifacts/$target.log" 2>&1 || status=$?
  rm -rf "$scratch"
  return "$status"
}

# Each fuzzer keeps one processor busy: as many run at once as there are.
echo "fuzzing ${targets[*]} for ${seconds}s each"
declare -A running=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  fuzz "$target" &
  running[$target]=$!
done
failed=0
for target in "${targets[@]}"; do
  if wait "${running[$target]}"; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$artifacts/$target.log" || echo done)"
  else
    tail -n 40 "$artifacts/$target.log"
    echo "FAIL: $target (log and input in $artifacts)"
    failed=1
  fi
done
exit "$failed"
