#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, in a session of its own, so
# that many such runs can go side by side:
#   virtual_display.sh <width>x<height> <command> [<argument>...]
# The server picks a free display number itself and says which once it
# takes connections (choosing one beforehand from the lock files races with
# the next run doing the same). Key autorepeat is off: on a loaded machine
# the tool that presses a key may be held up between press and release long
# enough for the server to repeat the key. The command gets a D-Bus session
# bus, a runtime folder and a home that no other run sees, and the server
# ends with it.
set -euo pipefail
size="$1"
shift

session="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

mkfifo "$session/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -r -nolisten tcp -noreset \
    3>"$session/display" >"$session/server.log" 2>&1 &
server=$!
number=""
read -r number <"$session/display" || true
if [ -z "$number" ]; then
    echo "FAIL: the virtual X server did not start:"
    cat "$session/server.log"
    exit 1
fi
# The number comes as the server makes its sockets; with many servers
# starting at once the first client may still be turned away for a moment
# (seen as a window manager that cannot open the display), so the command
# starts once a client has been let in. -noreset keeps that first client's
# leaving from resetting the server under the next one.
for _ in $(seq 1 100); do
    xdpyinfo -display ":$number" >/dev/null 2>&1 && break
    sleep 0.05
done

# A home of its own too: the window managers and the toolkit's dialogs keep
# their settings there. Caches are safe to share and dear to rebuild.
mkdir -m 700 "$session/run" "$session/home"
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}"
export DISPLAY=":$number" XDG_RUNTIME_DIR="$session/run" HOME="$session/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
unset DBUS_SESSION_BUS_ADDRESS XAUTHORITY
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
