#!/usr/bin/env bash
# The keyboard focus in a real X server with a window manager: Space presses
# the Start button that holds the focus as the help window shows, and a
# chosen IRQ survives the focus leaving its window's list and coming back,
# and a close and reopen of the window. Run inside virtual_display.sh; takes the
# program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"
start_program "$program"

wait_window "Setup" || fail "the main window did not appear"
wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync
sleep 0.3
xdotool key space
wait_window "Instructions for Settings utility" gone || fail "Space did not press Start"
wait_window "Base Address" || fail "Start did not open the Base Address window"
pass "Space in the help window opens Base Address"

# Next opens IRQ Level; IRQ5 is chosen with the keyboard.
sleep 0.5
read -r bx by _ _ <<<"$(client_of "Base Address")"
choose_irq5_after_base_address
list_x=$((ix + 20 + 30)); list_y=$((iy + 21 + 10))
eventually only_five_closed || fail "IRQ5 did not close the jumper under 5"

# The explanation text sits below the 118 pixels high panel.
xdotool mousemove "$((ix + 60))" "$((iy + 119 + 20))" click 1
sleep 0.3
xdotool mousemove "$list_x" "$list_y" click 1
sleep 0.5
eventually only_five_closed || fail "IRQ5 was lost when the focus came back to the list"
pass "a chosen IRQ survives the focus leaving and coming back"

# Done closes the window (client 256 x 227); the Settings menu opens it again.
xdotool mousemove "$((ix + 256 - 64 + 29))" "$((iy + 227 - 44 + 12))" click 1
wait_window "IRQ Level" gone || fail "Done did not close the IRQ Level window"
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+s
sleep 0.3
xdotool key i
wait_window "IRQ Level" || fail "the Settings menu did not open IRQ Level again"
read -r ix iy _ _ <<<"$(client_of "IRQ Level")"
eventually only_five_closed || fail "IRQ5 was lost when the window closed and opened again"
pass "a chosen IRQ survives a close and reopen"
