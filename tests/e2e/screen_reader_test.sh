#!/usr/bin/env bash
# What a screen reader hears, through the real accessibility bus: a session
# bus and an accessibility bus of the test's own, the program on them, and
# screen_reader.py reading the tree with pyatspi as a screen reader does.
# Run inside xvfb-run; takes the program's path and the fixture folder of the
# conflict check. Exits 77 (skipped) only when pyatspi is not installed.
set -euo pipefail
program="$1"
export SETTINGS_PROC_DIR="$2"
here="$(dirname "$0")"

python=""
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
        python="$candidate"
        break
    fi
done
if [ -z "$python" ]; then
    echo "SKIP: pyatspi is not installed (Debian: python3-pyatspi)"
    exit 77
fi

if [ -z "${SCREEN_READER_INSIDE:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "FAIL: dbus-run-session (package dbus) is missing"; exit 1; }
    SCREEN_READER_INSIDE=1 exec dbus-run-session -- bash "$0" "$@"
fi

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher="$candidate" && break
done
[ -n "$launcher" ] || { echo "FAIL: at-spi-bus-launcher (package at-spi2-core) is missing"; exit 1; }
"$launcher" --launch-immediately >/dev/null 2>&1 &

# Turn accessibility on the way a screen reader does, once the bus is there.
"$python" - <<'PY' || { echo "FAIL: the accessibility bus did not start"; exit 1; }
import time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
for _ in range(100):
    try:
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, 1000, None)
        break
    except GLib.Error:
        time.sleep(0.1)
bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
              GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))), None, 0, 1000, None)
PY

source "$here/lib.sh"
POINTER_AT="2559 2047" start_program "$program"
"$python" "$here/screen_reader.py" default || fail "see above"
if grep -q "no ValueInterface" "$work/out.log"; then
    fail "the toolkit warned of value changes without a value: $(grep -c 'no ValueInterface' "$work/out.log") times"
fi
pass "no value change without a value"

# Scale 2, which the screen is large enough for.
QT_SCALE_FACTOR=2 restart_program "$program"
"$python" "$here/screen_reader.py" scale2 || fail "see above"
