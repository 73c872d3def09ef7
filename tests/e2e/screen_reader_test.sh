#!/usr/bin/env bash
# What a screen reader hears, through the real accessibility bus: a session
# bus and an accessibility bus of the test's own, the program on them, and
# screen_reader.py reading the tree with pyatspi as a screen reader does.
# Run inside virtual_display.sh; takes the program's path and the fixture folder of the
# conflict check. Exits 77 (skipped) only when pyatspi is not installed.
set -euo pipefail
program="$1"
export SETTINGS_PROC_DIR="$2"
here="$(dirname "$0")"

source "$here/lib.sh"
use_accessibility_bus "$@"

POINTER_AT="2559 2047" start_program "$program"
"$python" "$here/screen_reader.py" default || fail "see above"
if grep -q "no ValueInterface" "$work/out.log"; then
    fail "the toolkit warned of value changes without a value: $(grep -c 'no ValueInterface' "$work/out.log") times"
fi
pass "no value change without a value"

# Scale 2, which the screen is large enough for.
QT_SCALE_FACTOR=2 restart_program "$program"
"$python" "$here/screen_reader.py" scale2 || fail "see above"
