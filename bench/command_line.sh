#!/usr/bin/env bash
# The command line's two jobs against bare Qt programs that do the least of
# the same work, with no display: --switches against a core application that
# prints a line, --sheet out.pdf against an offscreen GUI application that
# writes a one-page PDF with the board photograph. Runs each pair RUNS times
# in turn (alternating which goes first) and prints the medians and ratios of
# the wall time and of the processor time (user and system, steadier than the
# wall time on a busy machine). INSTRUCTIONS=1 also counts the instructions of
# one run of each under callgrind, which repeat exactly from run to run.
#
# Given a second build, each job is run against the same job of that build
# instead of the bare program: two builds of the program, one with a change
# and one without, side by side at the same moment of a busy machine.
# BASE_ENV="NAME=VALUE..." runs that base (this build, if no other is given)
# with those settings: SETTINGS_PDF_PICTURES=toolkit shows what the sheet's
# own PDF pictures buy, SETTINGS_PDF_PICTURES=unthreaded what their threads do.
#
#   bash bench/command_line.sh [BUILD_DIR [BASE_BUILD_DIR]]     (RUNS=21 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
base="${2:+$(cd "$2" && pwd)}"
[ -n "$base" ] || [ -z "${BASE_ENV:-}" ] || base="$build"
runs="${RUNS:-21}"
cmake --build "$build" --target dpx508-settings cli_bare_print cli_bare_sheet -j2 >/dev/null
[ -z "$base" ] || cmake --build "$base" --target dpx508-settings -j2 >/dev/null
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

program="$build/app/dpx508-settings"
# Milliseconds of wall and of processor time one run of the command takes,
# its output dropped.
elapsed() {
  local TIMEFORMAT='%R %U %S' times
  times="$({ time "$@" >/dev/null 2>&1; } 2>&1)"
  awk '{ printf "%.3f %.3f\n", $1 * 1000, ($2 + $3) * 1000 }' <<<"$times"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{ print $c }' | median; }
# Instructions of one run; a program that becomes another by exec counts
# from the start of the other.
instructions() {
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null \
    | awk '/Collected :/ { gsub(",", "", $NF); n += $NF } END { print n }'
}

# pair NAME GOAL BASELINE... -- PROGRAM...
pair() {
  local name="$1" goal="$2" bare=bare; shift 2
  local baseline=() settings=()
  while [ "$1" != -- ]; do baseline+=("$1"); shift; done
  shift
  settings=("$@")
  if [ -n "$base" ]; then
    baseline=(env ${BASE_ENV:-} "$base/app/dpx508-settings" "${settings[@]:1}") bare=base
  fi
  # One warm-up run each, so that neither pays for a cold file cache.
  elapsed "${baseline[@]}" >/dev/null
  elapsed "${settings[@]}" >/dev/null
  local b=() s=()
  for i in $(seq 1 "$runs"); do
    if ((i % 2)); then
      b+=("$(elapsed "${baseline[@]}")"); s+=("$(elapsed "${settings[@]}")")
    else
      s+=("$(elapsed "${settings[@]}")"); b+=("$(elapsed "${baseline[@]}")")
    fi
  done
  awk -v n="$name" -v g="$goal" -v b="$bare" -v bw="$(column 1 "${b[@]}")" -v sw="$(column 1 "${s[@]}")" \
    -v bc="$(column 2 "${b[@]}")" -v sc="$(column 2 "${s[@]}")" 'BEGIN {
    printf "  %-18s %s %7.1f ms   settings %7.1f ms   ratio %.2fx", n, b, bw, sw, sw / bw
    printf (b == "bare" ? " (goal %.1fx)\n" : "\n"), g
    printf "  %-18s %s %7.1f ms   settings %7.1f ms   ratio %.2fx\n", "  processor", b, bc, sc, sc / bc
  }'
  if [ "${INSTRUCTIONS:-0}" = 1 ]; then
    awk -v b="$bare" -v bi="$(instructions "${baseline[@]}")" -v si="$(instructions "${settings[@]}")" 'BEGIN {
      printf "  %-18s %s %7.1f M    settings %7.1f M    ratio %.2fx\n", "  instructions", b, bi / 1e6, si / 1e6, si / bi
    }'
  fi
}

echo "median of $runs paired runs, no display:"
pair "--switches" 1.2 "$build/bench/cli_bare_print" -- "$program" --address 2F8 --bits 120 --switches
pair "--sheet out.pdf" 1.5 "$build/bench/cli_bare_sheet" bare.pdf -- "$program" --address 2F8 --irq 5 --sheet out.pdf
