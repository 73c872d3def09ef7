#!/usr/bin/env bash
# The address switches set by hand on a real display: clicks with the real
# pointer, then Tab, arrows and Space. The status bar shows that the address
# went on to the conflict check, against fixture tables. Run inside
# virtual_display.sh; takes the program's path and the fixture folder.
set -euo pipefail
program="$1"
export SETTINGS_PROC_DIR="$2"
source "$(dirname "$0")/lib.sh"
POINTER_AT="1279 1023" start_program "$program"

wait_window "Instructions for Settings utility" || fail "the help window did not appear"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
wait_window "Base Address" || fail "Start did not open the Base Address window"
read -r bx by bw bh <<<"$(client_of "Base Address")"

# The bank stands at 32, 32 in the window, A9 at its left: switch i from
# x 5 + 16 i, 14 wide. A lever in the upper half of its slot (y 26 to 35)
# is a set bit.
lever_up() { [ "$(colour_pixels "$((bx + 32 + 5 + 16 * $1))" "$((by + 32 + 27))" 14 7 255 255 255)" -gt 60 ]; }
lever_down() { ! lever_up "$1"; }
status_ink() { ink_columns "$bx" "$((by + bh - 17))" "$bw" 15; }
status_shows_text() { [ "$(status_ink)" -gt 60 ]; }
# A free range is told in fewer words than the overlap of 200 with the
# nearest free base.
status_says_free() { local ink; ink="$(status_ink)"; [ "$ink" -gt 60 ] && [ "$ink" -lt "$((clash_ink - 20))" ]; }
status_says_clash() { [ "$(status_ink)" -ge "$((clash_ink - 20))" ]; }
# The focus mark's left edge: white dots on the black body, left of switch i.
marked() { [ "$(colour_pixels "$((bx + 32 + 4 + 16 * $1))" "$((by + 32 + 25))" 1 24 255 255 255)" -gt 5 ]; }
switch_centre() { echo "$((bx + 32 + 12 + 16 * $1)) $((by + 32 + 24))"; }

# 200 overlaps the fixture's game port.
eventually status_shows_text || fail "no overlap shown as the Base Address window opened"
eventually lever_down 1 || fail "A8 is not on at 200"
clash_ink="$(status_ink)"

# A click on A8 turns it off: 300, free in the fixture.
xdotool mousemove $(switch_centre 1) click 1
eventually lever_up 1 || fail "a click on A8 did not turn it off"
eventually status_says_free || fail "300, set by a click, left the overlap of 200 in the status bar"
pass "a click flips a switch and the check follows"
xdotool mousemove $(switch_centre 1) click 1
eventually lever_down 1 || fail "a second click on A8 did not turn it on again"
eventually status_says_clash || fail "200 again did not show its overlap"
pass "a second click flips it back"
xdotool mousemove 1279 1023

# From the address box Tab reaches the bank, which marks A8, the switch
# clicked last; Left and Right move the mark.
xdotool mousemove "$((bx + 64 + 20))" "$((by + 8 + 10))" click 1
sleep 0.3
xdotool key Tab
eventually marked 1 || fail "Tab to the bank shows no mark at A8"
pass "Tab reaches the switch bank and marks the switch clicked last"
xdotool key Left
eventually marked 0 || fail "Left did not move the mark to A9"
marked 1 && fail "the mark stayed at A8 as well"
xdotool key Right
eventually marked 1 || fail "Right did not move the mark back to A8"
xdotool key space
eventually lever_up 1 || fail "Space did not turn A8 off"
eventually status_says_free || fail "300, set by Space, left the overlap of 200 in the status bar"
pass "Right and Space flip A8 and the check follows"

# Enter in the box works as before: 2F8 shows A9 and A7 to A4 off.
type_into_address_box 2 f 8
# On a busy machine the display server now and then loses a key press.
entered=0
for _ in 1 2 3; do
    xdotool key Return
    if eventually lever_down 1; then entered=1; break; fi
done
[ "$entered" = 1 ] || fail "2F8 and Enter did not set the switches"
lever_up 0 && lever_up 5 || fail "2F8 and Enter did not set A9 and A4"
pass "Enter in the address box still sets the switches"
