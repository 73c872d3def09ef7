#!/usr/bin/env bash
# Sets options with the keyboard alone in a real X server: the pointer
# rests where it was put before the start, only keys go in. Run inside
# virtual_display.sh; takes the program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"
# The pointer rests in a corner, away from the board: a circle under it
# would open its own window by hovering as soon as the help window goes.
POINTER_AT="1279 1023" start_program "$program"

wait_window "Setup" || fail "the main window did not appear"
wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"

# Keys go to whichever window has the focus, as a user's would.
keys() { xdotool key --delay 120 "$@"; sleep 0.4; }

# Enter presses Start: the Base Address window opens, held, with the focus.
keys Return
wait_window "Base Address" || fail "Start did not open the Base Address window"
# Tab to the address box, replace its text, confirm with Enter.
keys Tab ctrl+a 2 F 8 Return
read -r bx by _ _ <<<"$(client_of "Base Address")"
# The switch bank (left 32, top 32 on the panel) shows a switch's white
# lever in the upper row when it is on: only A9 at 200, all but A8 at 2F0.
upper_levers() { [ "$(colour_pixels "$((bx + 32))" "$((by + 32 + 28))" 102 5 255 255 255)" -gt 200 ]; }
eventually upper_levers || fail "the switches do not show the typed address 2F8"
pass "the base address is typed and confirmed with the keyboard"
# Backwards from the first control wraps round to Done.
keys shift+Tab space
wait_window "Base Address" gone || fail "Shift+Tab and Space on Done did not close the window"
pass "Done closes the window from the keyboard"

# Settings menu by Alt+S, the IRQ Level item by its underlined letter.
keys alt+s i
wait_window "IRQ Level" || fail "Alt+S, I did not open the IRQ Level window"
pass "the Settings menu opens an option window from the keyboard"
read -r wx wy _ _ <<<"$(client_of "IRQ Level")"
# The IRQ 5 jumper (left 174, top 60, 18 x 43 on the panel at the client's
# top-left): open shows no shunt, closed is covered by the maroon shunt.
shunt() { [ "$(colour_pixels "$((wx + 174))" "$((wy + 60))" 18 43 128 0 0)" -gt "$1" ]; }
eventually shunt -1 || fail "no screenshot of the IRQ window"
[ "$(colour_pixels "$((wx + 174))" "$((wy + 60))" 18 43 128 0 0)" -lt 20 ] || fail "the IRQ 5 jumper is closed before any key"
# The list first, then the jumpers left to right: 15 14 12 11 10 2 3 4 5.
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
# The mark's bottom edge runs two pixels below the jumper, where the panel is bare.
dotted() { [ "$(colour_pixels "$((wx + 172))" "$((wy + 104))" 22 1 0 0 0)" -gt 4 ]; }
eventually dotted || fail "the focused IRQ 5 jumper shows no focus mark"
pass "Tab reaches the IRQ 5 jumper and marks it"
keys space
eventually shunt 200 || fail "Space did not close the IRQ 5 jumper"
pass "Space closes the focused jumper"

# The rest of the way round: 6, 7, the explanation, Previous, Next, Done.
keys Tab Tab Tab Tab Tab Tab space
wait_window "IRQ Level" gone || fail "Tab to Done and Space did not close the IRQ window"
pass "Tab order runs through the window to Done"

# Alt+S with the caret in the address box opens the main window's Settings
# menu (its I opens IRQ Level), and types nothing into the box.
keys alt+s a
wait_window "Base Address" || fail "Alt+S, A did not open the Base Address window"
keys Tab
read -r bx by _ _ <<<"$(client_of "Base Address")"

# Once that menu closes without sending the user to another window, the keys
# go back to the address box: 200 sets only A9, 2F0 all but A8. Technical
# Support's second time opens nothing, its window being open already.
active_is() { [ "$(xdotool getactivewindow getwindowname)" = "$1" ]; }
for menu in "alt+s Escape:200" "alt+h t:" "alt+h t:2F0"; do
    IFS=: read -r menu_keys address <<<"$menu"
    keys $menu_keys
    if [ -z "$address" ]; then
        wait_window "Technical Support" || fail "Alt+H, T did not open Technical Support"
        sleep 0.5
        active_is "Technical Support" || fail "the window a menu command opened does not keep the focus"
        xdotool search --onlyvisible --name '^Base Address$' windowactivate --sync
        continue
    fi
    sleep 0.5
    active_is "Base Address" || fail "the keys did not go back to Base Address after $menu_keys"
    keys ctrl+a $(sed 's/./& /g' <<<"$address") Return
    if [ "$address" = 200 ]; then
        eventually eval '! upper_levers' || fail "typing after $menu_keys did not reach the address box"
    else
        eventually upper_levers || fail "typing after $menu_keys did not reach the address box"
    fi
done
pass "the keys go back to the option window when its menu closes without opening another"
keys alt+s
keys i
wait_window "IRQ Level" || fail "Alt+S in the address box did not open the Settings menu"
pass "Alt+S in an option window opens the main window's Settings menu"

# Start pressed while the pointer rests on the button's top edge, where a
# circle of IRQ Level lies beneath: that circle opens its window once the help
# goes, yet the keys stay with Base Address, the window Start holds.
restart_program "$program"
wait_window "Instructions for Settings utility" || fail "the help window did not appear after the restart"
xdotool mousemove 716 604
sleep 0.5
keys Return
wait_window "Base Address" || fail "Start did not open the Base Address window"
wait_window "IRQ Level" || fail "no circle lay under the pointer on Start"
sleep 0.5
active_is "Base Address" || fail "the window under the resting pointer took the focus from Base Address"
read -r bx by _ _ <<<"$(client_of "Base Address")"
keys Tab ctrl+a 2 F 0 Return
eventually upper_levers || fail "typing after Start did not reach the address box"
pass "the window Start holds keeps the keys when a circle lies under the resting pointer"
