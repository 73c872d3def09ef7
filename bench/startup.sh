#!/usr/bin/env bash
# Start-up time and peak memory of Settings against a bare Qt Widgets program
# that does the same visible work, on a virtual X server with a window
# manager. Runs the two in turn, RUNS times each (alternating which goes
# first), and prints the medians and their ratio and difference.
#
# Given a second build, Settings of that build takes the bare program's place:
# two builds of the program, one with a change and one without, side by side
# at the same moment of a busy machine. BASE_ENV="NAME=VALUE..." runs that
# base (this build, if no other is given) with those settings:
# SETTINGS_FONT_CONFIGURATION=toolkit shows what reading the font
# configuration ahead buys.
#
# The pointer rests in the screen's bottom right corner. The virtual screen
# starts with it in the middle, where it lies over a circle of the board once
# the main window is up; Settings then opens that circle's window, which the
# bare program has no counterpart for. POINTER_AT="x y" puts it elsewhere.
#
# A11Y_BUS=1 runs both on a session bus of their own with the accessibility
# bus up, as on a desktop; QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 then turns the
# toolkit's accessibility on in both, as a screen reader would.
#
#   bash bench/startup.sh [BUILD_DIR [BASE_BUILD_DIR]]     (RUNS=7, WM=openbox by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
base="${2:-}"
runs="${RUNS:-7}"

if [ -z "${STARTUP_BENCH_INSIDE:-}" ]; then
  cmake --build "$build" --target dpx508-settings startup_bare startup_probe -j2 >/dev/null
  [ -z "$base" ] || cmake --build "$base" --target dpx508-settings -j2 >/dev/null
  STARTUP_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

if [ "${A11Y_BUS:-0}" = 1 ] && [ -z "${STARTUP_BENCH_BUS:-}" ]; then
  STARTUP_BENCH_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
if [ "${A11Y_BUS:-0}" = 1 ]; then
  for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$launcher" ] && break
  done
  "$launcher" --launch-immediately >/dev/null 2>&1 &
  pids+=($!)
fi

"${WM:-openbox}" >/dev/null 2>&1 &
pids+=($!)
sleep 1
xdotool mousemove ${POINTER_AT:-1279 1023}

title="Instructions for Settings utility"
probe() { "$build/bench/startup_probe" "$title" "$@" 2>/dev/null; }
bare_program=("$build/bench/startup_bare") bare_name=bare
[ -n "$base" ] || [ -z "${BASE_ENV:-}" ] || base="$build"
[ -z "$base" ] || bare_program=(env ${BASE_ENV:-} "$base/app/dpx508-settings") bare_name=base

# One warm-up run each, so that neither pays for a cold file cache.
probe "${bare_program[@]}" >/dev/null
probe "$build/app/dpx508-settings" >/dev/null

bare=() settings=()
for i in $(seq 1 "$runs"); do
  if ((i % 2)); then
    bare+=("$(probe "${bare_program[@]}")")
    settings+=("$(probe "$build/app/dpx508-settings")")
  else
    settings+=("$(probe "$build/app/dpx508-settings")")
    bare+=("$(probe "${bare_program[@]}")")
  fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { printf '%s\n' "${@:2}" | awk -v c="$1" '{ print $c }' | median; }

bare_ms="$(column 1 "${bare[@]}")"
settings_ms="$(column 1 "${settings[@]}")"
bare_kib="$(column 2 "${bare[@]}")"
settings_kib="$(column 2 "${settings[@]}")"
bare_cpu="$(column 3 "${bare[@]}")"
settings_cpu="$(column 3 "${settings[@]}")"

awk -v b="$bare_name" -v bt="$bare_ms" -v st="$settings_ms" -v bm="$bare_kib" -v sm="$settings_kib" -v bc="$bare_cpu" -v sc="$settings_cpu" -v n="$runs" 'BEGIN {
  printf "median of %d paired runs, until the help window is mapped:\n", n
  printf "  start-up   %s %6.1f ms   settings %6.1f ms   ratio %.2fx\n", b, bt, st, st / bt
  printf "  processor  %s %6.1f ms   settings %6.1f ms   ratio %.2fx\n", b, bc, sc, sc / bc
  printf "  peak RSS   %s %6.1f MiB  settings %6.1f MiB  delta %+.1f MiB\n", b, bm / 1024, sm / 1024, (sm - bm) / 1024
}'
