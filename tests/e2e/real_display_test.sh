#!/usr/bin/env bash
# Drives the real program in a real X server: hover a circle, see its option
# window, read the screen. Run inside virtual_display.sh; takes the program's path.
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

# A followed window closes however the pointer leaves it, slowly too: over
# the window manager's frame, where no event of ours follows the pointer.
# Each route starts at the middle of the window's client area and ends on
# the main window.
follow_irq() {
    xdotool mousemove "$irq_x" "$((irq_y - 60))"
    sleep 0.3
    xdotool mousemove "$irq_x" "$irq_y"
    wait_window "IRQ Level" || fail "hovering an IRQ circle did not open its window"
    read -r wx wy ww wh <<<"$(client_of "IRQ Level")"
    read -r fx fy fw fh <<<"$(frame_of "IRQ Level")"
    mx=$((wx + ww / 2)); my=$((wy + wh / 2))
    xdotool mousemove "$mx" "$((wy + wh - 60))"
    sleep 0.3
    xdotool mousemove "$mx" "$my"
    sleep 0.3
    wait_window "IRQ Level" || fail "the window closed when the pointer moved into it"
}
leave_by() {
    local route="$1"; shift
    follow_irq
    "$@"
    wait_window "IRQ Level" gone || fail "the followed window stayed open after the pointer left it $route"
    pass "a followed window closes when the pointer leaves it $route"
}
# Rests on the frame first: the window must stay open there.
over_frame_then() {
    xdotool mousemove "$1" "$2"
    sleep 0.5
    wait_window "IRQ Level" || fail "the window closed while the pointer was on its frame at $1,$2"
    slide "$1" "$2" "$3" "$4" 2
}
# The routes read the window's place, known only once it is followed.
through_title_bar() { slide "$mx" "$my" "$mx" "$((fy - 20))" 2; }
onto_title_bar_and_off() { over_frame_then "$mx" "$((fy + (wy - fy) / 2))" "$mx" "$((fy - 20))"; }
onto_left_edge_and_off() { over_frame_then "$fx" "$my" "$((fx - 20))" "$my"; }
across_bottom_edge() { xdotool mousemove "$mx" "$((wy + wh - 4))"; slide "$mx" "$((wy + wh - 4))" "$mx" "$((fy + fh + 6))" 1; }
across_right_edge() { xdotool mousemove "$((wx + ww - 4))" "$my"; slide "$((wx + ww - 4))" "$my" "$((fx + fw + 6))" "$my" 1; }
leave_by "up through the title bar" through_title_bar
leave_by "onto the title bar and off it" onto_title_bar_and_off
leave_by "onto the left edge and off it" onto_left_edge_and_off
leave_by "slowly across the bottom edge" across_bottom_edge
leave_by "slowly across the right edge" across_right_edge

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
choose_irq5_after_base_address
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

wait_window "IRQ Level" || fail "the IRQ Level window closed on its own"

# Restored from maximized, the main window fills the screen's work area.
main_id="$(xdotool search --onlyvisible --name '^Setup$' | head -1)"
wmctrl -i -r "$main_id" -b remove,maximized_vert,maximized_horz
work_area="$(xprop -root _NET_WORKAREA | grep -o '[0-9, ]*$' | tr -d ' ' | cut -d, -f1-4 | tr , ' ')"
fills_work_area() { [ "$(frame_of Setup)" = "$work_area" ]; }
restored=0
for _ in $(seq 1 30); do fills_work_area && { restored=1; break; }; sleep 0.1; done
[ "$restored" = 1 ] || fail "restored, the main window's frame is $(frame_of Setup), not the work area $work_area"
pass "restored from maximized, the main window fills the work area"

# With the main window made narrower, the desktop shows on the right. The
# Bit Width window, moved there, is left onto the desktop and off the screen.
# Right after a restore the window fits itself to the work area again
# (window managers put the old size back late), so wait that out first.
sleep 1.5
xdotool windowsize "$main_id" 760 700
sleep 1
read -r sx sy sw sh <<<"$(client_of Setup)"
bits_x=$((sx + (sw + 8 - 600) / 2 + 503 + 11))
bits_y=$((sy + menu + (sh - menu + 47 - 207) / 2 + 6))
hover_bits() {
    xdotool mousemove "$bits_x" "$((bits_y + 60))"
    sleep 0.3
    xdotool mousemove "$bits_x" "$bits_y"
    wait_window "Bit Width" || fail "hovering the Bit Width circle did not open its window"
}
hover_bits
xdotool mousemove "$bits_x" "$bits_y" click 1
sleep 0.3
xdotool windowmove "$(xdotool search --onlyvisible --name '^Bit Width$' | head -1)" 1000 150
sleep 0.5
read -r wx wy ww wh <<<"$(client_of "Bit Width")"
xdotool mousemove "$((wx + ww - 64 + 29))" "$((wy + wh - 44 + 12))" click 1
wait_window "Bit Width" gone || fail "Done did not close the Bit Width window"
follow_bits() {
    hover_bits
    read -r wx wy ww wh <<<"$(client_of "Bit Width")"
    read -r fx fy fw fh <<<"$(frame_of "Bit Width")"
    [ "$fx" -gt $((sx + sw + 20)) ] || fail "the Bit Width window did not open where it was moved to"
    mx=$((wx + ww / 2)); my=$((wy + wh / 2))
    xdotool mousemove "$mx" "$my"
    sleep 0.3
    wait_window "Bit Width" || fail "the Bit Width window closed when the pointer moved into it"
}
leave_bits_by() {
    follow_bits
    "$2"
    wait_window "Bit Width" gone || fail "the followed window stayed open after the pointer left it $1"
    pass "a followed window closes when the pointer leaves it $1"
}
right_onto_desktop() { xdotool mousemove "$((wx + ww - 4))" "$my"; slide "$((wx + ww - 4))" "$my" "$((fx + fw + 6))" "$my" 1; }
off_the_screen() { slide "$mx" "$my" "$((mx + 5000))" "$my" 40; }
leave_bits_by "slowly across the right edge onto the desktop" right_onto_desktop
leave_bits_by "up through the title bar onto the desktop" through_title_bar
leave_bits_by "towards a point off the screen" off_the_screen

# File, Exit ends the program with all these windows open.
xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+f
sleep 0.3
xdotool key e
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then fail "File, Exit did not end the program"; fi
pass "File, Exit ends the program"
