#!/usr/bin/env bash
# Drives the real program in a real X server: hover a circle, see its option
# window, read the screen. Run inside xvfb-run; takes the program's path.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

openbox >/dev/null 2>&1 &
sleep 0.5
"$program" >"$work/out.log" 2>&1 &
app=$!

fail() { echo "FAIL: $*"; import -window root "$work/fail.png" 2>/dev/null && echo "screenshot kept in $work/fail.png"; trap - EXIT; exit 1; }
pass() { echo "ok - $*"; }

# Waits until a visible window with exactly this name exists (or is gone, with "gone").
wait_window() {
    local name="$1" want="${2:-there}"
    for _ in $(seq 1 100); do
        if xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1; then
            [ "$want" = there ] && return 0
        else
            [ "$want" = gone ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# Counts the strongly yellow pixels of a rectangle of the last screenshot.
yellow_pixels() {
    convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 > 180 && $4 > 180 && $5 < 140 { n++ } END { print n + 0 }'
}

wait_window "Setup" || fail "the main window did not appear"
sleep 1
# xwininfo reports the client window's absolute place; window managers that
# reparent make other tools count the frame twice.
geometry="$(xwininfo -id "$(xdotool search --onlyvisible --name '^Setup$' | head -1)")"
main_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
main_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
main_WIDTH=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
main_HEIGHT=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")

# The help window opens by itself; Escape puts it away and opens the first option.
if wait_window "Instructions for Settings utility"; then
    xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Escape
    wait_window "Instructions for Settings utility" gone || fail "Escape did not hide the help window"
    wait_window "Base Address" || fail "Start did not open the Base Address window"
    pass "help window shown, Escape opens Base Address"
fi

# Where the photograph sits: centred in the main window's outer frame, below the menu bar.
menu=20
client_x=$main_X
client_y=$((main_Y + menu))
client_w=$main_WIDTH
client_h=$((main_HEIGHT - menu))
board_x=$((client_x + (client_w + 8 - 600) / 2))
board_y=$((client_y + (client_h + 47 - 207) / 2))

# The first interrupt-enabling circle (8, 22, 16 x 14 on the photograph).
cx=$((board_x + 8 + 8))
cy=$((board_y + 22 + 7))
xdotool mousemove "$((cx - 40))" "$((cy + 100))"
sleep 0.3
xdotool mousemove "$cx" "$cy"
wait_window "Interrupt Enabling" || fail "hovering the circle did not open its window"
pass "hover opens the option window"
sleep 0.5
import -window root "$work/shot.png"
lit=$(yellow_pixels "$((board_x + 8))" "$((board_y + 22))" 16 14)
[ "$lit" -gt 0 ] || fail "no lit yellow ring pixel on the hovered circle"
pass "the hovered ring is lit"

xdotool mousemove "$((cx - 60))" "$((cy + 120))"
wait_window "Interrupt Enabling" gone || fail "leaving the circle did not close its window"
pass "leaving closes the option window"

# File, Exit ends the program with windows open.
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+f
sleep 0.3
# Exit is the File menu's first entry, highlighted when the menu opens.
xdotool key Return
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then fail "File, Exit did not end the program"; fi
pass "File, Exit ends the program"
