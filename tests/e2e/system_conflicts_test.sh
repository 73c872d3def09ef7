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
status_is_empty() { [ "$(status_width "$1")" -eq 0 ]; }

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
enter_address "3 0 0" status_is_empty "Base Address" || fail "300, free in the fixture, left text in the status bar"
pass "a free address empties the status bar"
enter_address "3 f 0" status_shows_text "Base Address" || fail "3F0 did not show its overlap with the serial port"
pass "3F0 shows its overlap"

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
eventually status_is_empty "IRQ Level" || fail "IRQ5, free in the fixture, left text in the status bar"
pass "a free IRQ empties the status bar"
