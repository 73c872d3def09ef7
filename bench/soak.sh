#!/usr/bin/env bash
# Soak: 10,000 mixed cycles (peek, follow out through the title bar, hold and
# Done, tour by the Settings menu and Next) on a virtual X server under
# openbox (WM names another window manager). Prints failures, open and close
# latency (median, p99), RSS at start and end, growth per 1,000 cycles and the
# option windows left open, and apart from failures the windows that blinked or
# jumped before they settled. SOAK_LOG=1 says on each failure what lay under
# the pointer and which windows were open; SOAK_KINDS=hold,tour runs only those
# kinds of cycle, SOAK_PLAN="peek:Base Address,follow:Bit Width" those cycles in
# turn. Not part of the test command; takes a while.
#   bench/soak.sh path/to/dpx508-settings [cycles]
set -euo pipefail
program="$1"
cycles="${2:-10000}"
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${SOAK_INSIDE:-}" ]; then
    exec env SOAK_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -r" bash "$0" "$@"
fi

"${WM:-openbox}" >/dev/null 2>&1 &
wm=$!
sleep 0.5
"$program" >/dev/null 2>&1 &
app=$!
status=0
python3 "$here/soak.py" "$cycles" "$app" || status=$?
# The program ends as its user ends it: by closing the main window.
wmctrl -c Setup 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill "$app" "$wm" 2>/dev/null || true
exit "$status"
