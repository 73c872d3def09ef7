#!/usr/bin/env bash
# Drives the real program in a real X server: hover a circle, see its option
# window, read the screen. Run inside xvfb-run; takes the program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"
start_program "$program"

wait_window "Setup" || fail "the main window did not appear"
sleep 1
# xwininfo reports the client window's absolute place; window managers that
# reparent make other tools count the frame twice.
geometry="$(xwininfo -id "$(xdotool search --onlyvisible --name '^Setup$' | head -1)")"
main_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
main_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
main_WIDTH=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
main_HEIGHT=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")

# The help window opens by itself; Enter presses Start, which puts it away
# and opens the first option's window, held.
wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
wait_window "Instructions for Settings utility" gone || fail "Enter did not hide the help window"
wait_window "Base Address" || fail "Start did not open the Base Address window"
pass "the help window appears by itself; Enter opens Base Address"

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
ring_lit() { [ "$(yellow_pixels "$((board_x + 8))" "$((board_y + 22))" 16 14)" -gt 0 ]; }
eventually ring_lit || fail "no lit yellow ring pixel on the hovered circle"
pass "the hovered ring is lit"

xdotool mousemove "$((cx - 60))" "$((cy + 120))"
wait_window "Interrupt Enabling" gone || fail "leaving the circle did not close its window"
pass "leaving closes the option window"

# Moving from a circle into its window keeps the window open until the
# pointer leaves the window.
# The second IRQ circle (400, 160, 30 x 17): its window opens below the photograph.
irq_x=$((board_x + 400 + 15)); irq_y=$((board_y + 160 + 8))
xdotool mousemove "$irq_x" "$((irq_y - 60))"
sleep 0.3
xdotool mousemove "$irq_x" "$irq_y"
wait_window "IRQ Level" || fail "hovering an IRQ circle did not open its window"
read -r wx wy ww wh <<<"$(client_of "IRQ Level")"
xdotool mousemove "$((wx + ww / 2))" "$((wy + wh - 60))"
sleep 0.5
wait_window "IRQ Level" || fail "the window closed when the pointer moved into it"
xdotool mousemove "$((wx + ww + 150))" "$((wy + wh / 2))"
wait_window "IRQ Level" gone || fail "the window stayed open after the pointer left it"
pass "a window followed into stays until the pointer leaves it"

# Base Address: type 2f8 and Enter; the switches show 2F8.
wait_window "Base Address" || fail "the Base Address window is not open"
# Let the window manager settle the focus after the last window closed.
sleep 0.5
type_into_address_box 2 f 8
# The bank is turned half a turn: on screen A9 is the leftmost switch. A set
# bit puts its knob away from "ON", which the half turn puts near the top.
bank_x=$((bx + 32)); bank_y=$((by + 32))
knobs_show_2f8() {
    local i=0 bit x knob_y
    for bit in 1 0 1 1 1 1; do
        x=$((bank_x + 5 + 16 * i + 7))
        if [ "$bit" = 1 ]; then knob_y=$((bank_y + 30)); else knob_y=$((bank_y + 43)); fi
        near "$x" "$knob_y" 255 255 255 || return 1
        i=$((i + 1))
    done
}
# Enter again is harmless (the address is already normalised), and on a busy
# machine the display server now and then loses a key press.
entered=0
for _ in 1 2 3; do
    xdotool key Return
    if eventually knobs_show_2f8; then entered=1; break; fi
done
[ "$entered" = 1 ] || fail "the switches do not show 2F8"
pass "2f8 and Enter set the switches to 2F8"

# IRQ Level: Next opens it; choosing IRQ5 with the keyboard closes the jumper under 5.
xdotool mousemove "$((bx + 161 / 2))" "$((by + 116 + 58 + 51 - 44 + 12))" click 1
wait_window "IRQ Level" || fail "Next did not open the IRQ Level window"
read -r ix iy _ _ <<<"$(client_of "IRQ Level")"
xdotool mousemove "$((ix + 20 + 30))" "$((iy + 21 + 10))" click 1
sleep 0.3
xdotool key Escape
for _ in 1 2 3 4; do xdotool key Down; sleep 0.1; done
only_five_closed() {
    near "$((ix + 174 + 3))" "$((iy + 60 + 21))" 128 0 0 && ! near "$((ix + 157 + 3))" "$((iy + 60 + 21))" 128 0 0
}
eventually only_five_closed || fail "the jumper under 5 alone is not drawn closed"
pass "IRQ5 closes the jumper under 5"

# Help, Technical Support shows the support window; Help, How to use this
# program brings the help window back.
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+h
sleep 0.3
xdotool key Down Return
wait_window "Technical Support" || fail "Help, Technical Support did not show its window"
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+h
sleep 0.3
xdotool key Return
wait_window "Instructions for Settings utility" || fail "Help, How to use this program did not show the help window"
pass "the Help menu shows the support and help windows"

# File, Exit ends the program with all these windows open.
wait_window "IRQ Level" || fail "the IRQ Level window closed on its own"
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+f
sleep 0.3
xdotool key e
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then fail "File, Exit did not end the program"; fi
pass "File, Exit ends the program"
