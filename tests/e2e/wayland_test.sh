#!/usr/bin/env bash
# In a Wayland session the program goes through XWayland unless the user
# chose otherwise; without XWayland it says why it cannot run. Starts a
# headless Wayland compositor with XWayland; takes the program's path.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
pass() { echo "ok - $*"; }

socket=wayland-settings
weston --backend=headless-backend.so --xwayland --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
x_display=""
for _ in $(seq 1 100); do
    x_display="$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | grep -o ':[0-9]*$' || true)"
    [ -n "$x_display" ] && [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.1
done
[ -n "$x_display" ] || fail "the compositor did not start XWayland"

session=(env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket")

# With XWayland there: an X client, found by X tools.
"${session[@]}" DISPLAY="$x_display" "$program" >"$work/xwayland.log" 2>&1 &
app=$!
shown=0
for _ in $(seq 1 100); do
    DISPLAY="$x_display" xdotool search --name '^Setup$' >/dev/null 2>&1 && { shown=1; break; }
    sleep 0.1
done
[ "$shown" = 1 ] || fail "the main window did not appear on XWayland"
! grep -qi wayland "$work/xwayland.log" || fail "the program complained on XWayland"
kill "$app"; wait "$app" 2>/dev/null || true
pass "in a Wayland session the program runs through XWayland"

# Without XWayland: a clear error, not misplaced windows.
env -u DISPLAY "${session[@]}" "$program" >"$work/alone.log" 2>&1 &
app=$!
for _ in $(seq 1 50); do grep -q "needs an X display" "$work/alone.log" && break; sleep 0.1; done
grep -q "needs an X display" "$work/alone.log" || fail "no error without XWayland"
kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true
pass "without XWayland the program says it needs an X display"

# The user's own choice stands, with a word on what it costs.
env -u DISPLAY "${session[@]}" QT_QPA_PLATFORM=wayland "$program" >"$work/native.log" 2>&1 &
app=$!
sleep 2
kill -0 "$app" 2>/dev/null || fail "the program did not run natively on Wayland when asked to"
grep -q "native Wayland client" "$work/native.log" || fail "no word on what a native Wayland run costs"
kill "$app"; wait "$app" 2>/dev/null || true
pass "QT_QPA_PLATFORM=wayland is honoured, with a warning"
