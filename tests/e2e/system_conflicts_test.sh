#!/usr/bin/env bash
# The conflict check on a real display: the status bars of the Base Address
# and IRQ Level windows against fixture tables, which the program reads in
# place of the system's. Run inside virtual_display.sh; takes the program's path and
# the fixture folder.
set -euo pipefail
program="$1"
export SETTINGS_PROC_DIR="$2"
source "$(dirname "$0")/lib.sh"
start_program "$program"

# How wide the text in a window's status bar (its client area's bottom 19
# pixels) is.
status_width() {
    local x y w h
    read -r x y w h <<<"$(client_of "$1")"
    ink_columns "$x" "$((y + h - 17))" "$w" 15
}
status_shows_text() { [ "$(status_width "$1")" -gt 60 ]; }

# The tooltip a pointer resting on the window's status bar brings up: a
# window of ours, wider than the status bar, just below the pointer.
status_tooltip_width() {
    local x y w h id geometry
    read -r x y w h <<<"$(client_of "$1")"
    xdotool mousemove "$((x + w / 2))" "$((y + h - 8))"
    sleep 1.5
    for id in $(xdotool search --onlyvisible --class dpx508-settings 2>/dev/null); do
        geometry="$(xdotool getwindowgeometry "$id" | awk '/Position/ {split($2, p, ","); print p[2]} /Geometry/ {split($2, g, "x"); print g[1], g[2]}' | tr '\n' ' ')"
        read -r top width height <<<"$geometry"
        if [ "$height" -lt 40 ] && [ "$width" -gt "$w" ] && [ "$top" -gt "$((y + h - 19))" ]; then
            echo "$width"
            return 0
        fi
    done
    echo 0
}

wait_window "Instructions for Settings utility" || fail "the help window did not appear"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
wait_window "Base Address" || fail "Start did not open the Base Address window"
# The fixture has a game port at 201, inside the first address, 200.
eventually status_shows_text "Base Address" || fail "no overlap shown as the Base Address window opened"
pass "opening Base Address shows the overlap of 200-20F"

# Types an address into the box and presses Enter until the check passes:
# on a busy machine the display server now and then loses a key press.
enter_address() {
    local keys="$1"
    shift
    # shellcheck disable=SC2086
    type_into_address_box $keys
    for _ in 1 2 3; do
        xdotool key Return
        eventually "$@" && return 0
    done
    return 1
}
# 300 is free in the fixture: the bar says so, in fewer words than an
# overlap with the nearest free base takes.
clash_ink="$(status_width "Base Address")"
less_ink() { [ "$(status_width "Base Address")" -lt "$((clash_ink - 20))" ] && status_shows_text "Base Address"; }
enter_address "3 0 0" less_ink || fail "300, free in the fixture, shows $(status_width "Base Address") columns of text, 200's overlap $clash_ink"
free_ink="$(status_width "Base Address")"
pass "a free address says so"
more_ink() { [ "$(status_width "Base Address")" -gt "$((free_ink + 20))" ]; }
enter_address "3 f 0" more_ink || fail "3F0's overlap shows $(status_width "Base Address") columns of text, 300's verdict $free_ink"
pass "3F0 shows its overlap and the nearest free base"
# The whole verdict does not fit the window: it is the bar's tooltip.
tip="$(status_tooltip_width "Base Address")"
[ "$tip" -gt 0 ] || fail "no tooltip with the whole verdict over the Base Address status bar"
pass "the whole verdict is the status bar's tooltip ($tip pixels wide)"

# IRQ Level from the Settings menu; the fixture's ttyS0 uses IRQ4, IRQ5 is free.
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+s
sleep 0.3
xdotool key Down Return
wait_window "IRQ Level" || fail "Settings, IRQ Level did not open its window"
read -r ix iy _ _ <<<"$(client_of "IRQ Level")"
xdotool mousemove "$((ix + 20 + 30))" "$((iy + 21 + 10))" click 1
sleep 0.3
xdotool key Escape
for _ in 1 2 3; do xdotool key Down; sleep 0.1; done
eventually status_shows_text "IRQ Level" || fail "IRQ4 did not show that ttyS0 uses it"
pass "IRQ4 shows its user"
xdotool key Down
eventually status_shows_text "IRQ Level" || fail "IRQ5, free in the fixture, shows no verdict"
pass "a free IRQ says so"
