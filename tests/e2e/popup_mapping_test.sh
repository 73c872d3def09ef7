#!/usr/bin/env bash
# Every hover, click, Previous/Next and menu choice opens its option window,
# every time: tours and hovers alternate quickly, a window is hidden and
# shown again before the window manager has answered, and the main window is
# maximized and restored between hovers. Run inside virtual_display.sh; takes the
# program's path. ROUNDS sets how many rounds (default 4).
set -euo pipefail
program="$1"
rounds="${ROUNDS:-4}"
source "$(dirname "$0")/lib.sh"
start_at_base_address "$program"

# Where the photograph stands now; the main window changes size below.
locate_board() {
    local sx sy sw sh
    read -r sx sy sw sh <<<"$(client_of Setup)"
    board_x=$((sx + (sw + 8 - 600) / 2))
    board_y=$((sy + 20 + (sh - 20 + 47 - 207) / 2))
}

# Quick: a window that is not mapped within 3 s never will be. Says what
# the window system holds of the window when it is not.
shown_soon() {
    for _ in $(seq 1 30); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    for id in $(xdotool search --name "^$1\$"); do
        xwininfo -id "$id" | grep -E 'Map State|Absolute'
        xprop -id "$id" WM_STATE _NET_WM_STATE WM_TRANSIENT_FOR
    done
    return 1
}

park() { xdotool mousemove 5 "$((board_y + 260))"; }

# Hovers the circle at (x, y) of the photograph and expects the window.
hover() {
    park
    sleep 0.15
    xdotool mousemove "$((board_x + $1))" "$((board_y + $2))"
    shown_soon "$3" || fail "round $round: hovering did not open $3 ($4)"
    park
    wait_window "$3" gone || fail "round $round: leaving the circle did not close $3"
}

titles=("Base Address" "IRQ Level" "Buffer Enabling" "Bit Width" "Interrupt Enabling" "Pull Up/Down")
letters=(a i b w e p)

# The Settings menu opens a window held; Next walks on through all six.
tour() {
    local start=$1 i
    xdotool windowactivate --sync "$main_id"
    xdotool key alt+s
    sleep 0.2
    xdotool key "${letters[$start]}"
    shown_soon "${titles[$start]}" || fail "round $round: the Settings menu did not open ${titles[$start]}"
    for i in 1 2 3 4 5 6; do
        local now=$(((start + i - 1) % 6)) next=$(((start + i) % 6))
        press "${titles[$now]}" next
        shown_soon "${titles[$next]}" || fail "round $round: Next from ${titles[$now]} did not open ${titles[$next]}"
    done
    press "${titles[$start]}" done
    wait_window "${titles[$start]}" gone || fail "round $round: Done did not close ${titles[$start]}"
}

press "Base Address" done
wait_window "Base Address" gone || fail "Done did not close the Base Address window"
locate_board
for round in $(seq 1 "$rounds"); do
    tour $((round % 6))
    # Straight after a tour, while the windows it hid may still be on their
    # way out, the same windows are hovered.
    hover 514 6 "Bit Width" "after a tour"
    hover 415 168 "IRQ Level" "after a tour"
    hover 544 16 "Base Address" "after a tour"
    # In and out of a circle faster than the window manager answers: the
    # window is shown again while its hiding is still in flight.
    for toggle in $(seq 1 "${TOGGLES:-20}"); do
        for _ in 1 2 3; do
            xdotool mousemove "$((board_x + 514))" "$((board_y + 6))"
            sleep "0.0$((RANDOM % 5))"
            park
            sleep "0.0$((RANDOM % 5))"
        done
        xdotool mousemove "$((board_x + 514))" "$((board_y + 6))"
        shown_soon "Bit Width" || fail "round $round: Bit Width did not open after quick hovers ($toggle)"
        park
    done
    wait_window "Bit Width" gone || fail "round $round: Bit Width stayed open after quick hovers"
    # A click holds the window; the menu item closes it and a hover at once
    # shows it again: hidden and shown within one pass of the event loop.
    park
    xdotool mousemove "$((board_x + 542))" "$((board_y + 37))" click 1
    shown_soon "Buffer Enabling" || fail "round $round: a click did not open Buffer Enabling"
    park
    xdotool windowactivate --sync "$main_id" key alt+s
    sleep 0.2
    xdotool key b mousemove "$((board_x + 542))" "$((board_y + 37))"
    shown_soon "Buffer Enabling" || fail "round $round: Buffer Enabling did not open again at once after closing"
    park
    wait_window "Buffer Enabling" gone || fail "round $round: Buffer Enabling stayed open"
    # Maximize and restore the main window between hovers.
    wmctrl -i -r "$main_id" -b remove,maximized_vert,maximized_horz
    sleep 0.6
    locate_board
    hover 514 6 "Bit Width" "after a restore"
    wmctrl -i -r "$main_id" -b add,maximized_vert,maximized_horz
    sleep 0.6
    locate_board
    hover 514 6 "Bit Width" "after a maximize"
    hover 16 29 "Interrupt Enabling" "after a maximize"
    hover 16 90 "Pull Up/Down" "after a maximize"
    pass "round $round: tour, hovers, hide and show at once, restore and maximize all open their windows"
done
