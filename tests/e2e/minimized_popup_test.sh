#!/usr/bin/env bash
# An option window the user minimized comes back, normal and at its place,
# whenever the program shows it: a click on its circle, a hover, the Settings
# menu and Next. A window manager without a taskbar gives the user no other
# way back. Run inside virtual_display.sh (WM names the window manager); takes the
# program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"
start_at_base_address "$program"
hold_bit_width

# What the window system holds of the window: its map state and the window
# manager's state.
window_state() {
    echo "$(xwininfo -id "$id" | awk '/Map State/ {print $3}') $(xprop -id "$id" WM_STATE | awk '/window state/ {print $3}')"
}

# Iconified by the window manager as by its minimize button, and left so by
# the program until it shows the window. A window manager may refuse to
# iconify a window that offers no minimize button (icewm does); the shows
# below must then simply keep working.
minimize() {
    xdotool windowminimize "$id" || true
    for _ in $(seq 1 20); do
        if [ "$(window_state)" = "IsUnMapped Iconic" ]; then
            sleep 1.5
            [ "$(window_state)" = "IsUnMapped Iconic" ] || fail "the program undid the user's minimize of Bit Width ($(window_state))"
            return 0
        fi
        sleep 0.1
    done
    [ "${WM:-openbox}" != openbox ] || fail "openbox did not keep Bit Width minimized ($(window_state))"
    echo "# $WM did not iconify Bit Width ($(window_state))"
}

# After the step, the window must be mapped, normal, at its designed place.
comes_back() {
    local how="$1" place state
    for _ in $(seq 1 30); do
        state="$(window_state)"
        [ "$state" = "IsViewable Normal" ] && break
        sleep 0.1
    done
    [ "$state" = "IsViewable Normal" ] || fail "$how: Bit Width is $state, not back on the screen"
    sleep 0.3
    place="$(frame_of "Bit Width")"
    [ "$place" = "$designed" ] || fail "$how: Bit Width stands at $place, not at $designed"
    pass "$how: Bit Width is back, normal, at its place"
}

menu() {
    xdotool windowactivate --sync "$main_id" key alt+s
    sleep 0.3
    xdotool key "$1"
    sleep 0.5
}

for round in 1 2; do
    # Held, minimized, and its circle clicked again.
    minimize
    park
    sleep 0.2
    xdotool mousemove "${circle[@]}" click 1
    comes_back "round $round, minimized, then a click on its circle"
    park

    # Minimized and closed from the menu: the next menu choice shows it.
    minimize
    menu w
    wait_window "Bit Width" gone || fail "round $round: the Settings menu did not close the minimized Bit Width"
    menu w
    comes_back "round $round, minimized, closed and chosen again from the Settings menu"

    # Minimized and closed: a hover shows it, and leaving closes it again.
    minimize
    menu w
    wait_window "Bit Width" gone || fail "round $round: the Settings menu did not close the minimized Bit Width"
    park
    sleep 0.2
    xdotool mousemove "${circle[@]}"
    comes_back "round $round, minimized, closed, then hovered"
    park
    wait_window "Bit Width" gone || fail "round $round: leaving the circle did not close Bit Width"

    # Minimized, and reached by Next from Buffer Enabling.
    xdotool mousemove "${circle[@]}" click 1
    wait_window "Bit Width" || fail "round $round: a click on its circle did not open Bit Width"
    park
    minimize
    menu w
    menu b
    wait_window "Buffer Enabling" || fail "round $round: the Settings menu did not open Buffer Enabling"
    press "Buffer Enabling" next
    comes_back "round $round, minimized, closed, then Next from Buffer Enabling"
    park
done
import -window root "$work/shot.png"
cp "$work/shot.png" "${MINIMIZED_SHOT:-/dev/null}" 2>/dev/null || true
