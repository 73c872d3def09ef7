#!/usr/bin/env bash
# An option window shown again at once after Done, while the window manager
# is still withdrawing it, maps once and at the place the program gave it:
# no blink in its old frame, no stop at the screen's corner, no title bar
# off. The same when it is closed from the Settings menu and hovered within
# one pass of the event loop. Run inside virtual_display.sh (WM names the window
# manager); takes the program's path. ROUNDS sets how many tries (default 8);
# RESHOW_LOG keeps the window's events of a failed try, RESHOW_SHOT the last screenshot.
set -euo pipefail
program="$1"
rounds="${ROUNDS:-8}"
source "$(dirname "$0")/lib.sh"
start_at_base_address "$program"
# The first show puts the window where the program placed it: the frame's
# outer corner there is the reference for every later show.
hold_bit_width
read -r dx dy _ _ <<<"$designed"
[ "$dx" -gt 0 ] && [ "$dy" -gt 0 ] || fail "Bit Width first stood at $designed"

# Follows the window's own events while the given keys and moves run, until
# it is shown again and has had time to settle; then checks it was mapped
# exactly once, and that it stands at the designed place.
reshow() {
    local how="$1"
    shift
    stdbuf -oL xev -id "$id" -event structure >"$work/events" 2>&1 &
    local watcher=$!
    sleep 0.3
    "$@"
    wait_window "Bit Width" || fail "$how, round $round: Bit Width did not open again"
    sleep 0.6
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    local maps place
    maps="$(grep -c '^MapNotify' "$work/events" || true)"
    place="$(frame_of "Bit Width")"
    # The client's own place in the root window at each configure the window
    # manager reports: a stop at the corner shows as (0,0) there.
    if grep -A2 '^ConfigureNotify.*synthetic YES' "$work/events" | grep -q ' (0,0),'; then
        fail "$how, round $round: Bit Width stood at the screen's corner on its way"
    fi
    [ "$maps" -eq 1 ] || { [ -z "${RESHOW_LOG:-}" ] || cp "$work/events" "$RESHOW_LOG"; fail "$how, round $round: Bit Width was mapped $maps times"; }
    [ "$place" = "$designed" ] || { [ -z "${RESHOW_LOG:-}" ] || cp "$work/events" "$RESHOW_LOG"; fail "$how, round $round: Bit Width stands at $place, not at $designed"; }
    # Held again for the next round.
    xdotool mousemove "${circle[@]}" click 1
    sleep 0.3
    park
    sleep 0.3
    xdotool search --onlyvisible --name '^Bit Width$' >/dev/null || fail "$how, round $round: a click on its circle did not hold Bit Width"
}

# Closed from the menu and hovered while the window manager is busy: it
# answers only after the program has hidden the window and shown it again.
# Keys and moves only, as a click would wait for the window manager.
busy_menu_then_hover() {
    xdotool windowactivate --sync "$main_id"
    kill -STOP "$wm_pid"
    xdotool key alt+s
    sleep 0.2
    xdotool key w mousemove "${circle[@]}"
    sleep 0.3
    kill -CONT "$wm_pid"
}
done_then_hover() {
    read -r wx wy ww wh <<<"$(client_of "Bit Width")"
    xdotool mousemove "$((wx + ww - 64 + 29))" "$((wy + wh - 44 + 12))" click 1 mousemove "${circle[@]}"
}
# A window manager may leave a window it withdrew anywhere: openbox puts
# it at its frame's corner. Here it is moved well away, once withdrawn.
done_moved_then_hover() {
    read -r wx wy ww wh <<<"$(client_of "Bit Width")"
    xdotool mousemove "$((wx + ww - 64 + 29))" "$((wy + wh - 44 + 12))" click 1
    wait_window "Bit Width" gone || fail "Done did not close Bit Width"
    for _ in $(seq 1 50); do xprop -id "$id" WM_STATE | grep -q 'not found' && break; sleep 0.1; done
    xdotool windowmove "$id" 37 41
    sleep 0.2
    xdotool mousemove "${circle[@]}"
}
menu_then_hover() {
    xdotool windowactivate --sync "$main_id" key alt+s
    sleep 0.2
    xdotool key w mousemove "${circle[@]}"
}

for round in $(seq 1 "$rounds"); do
    reshow "Done, then a hover at once" done_then_hover
done
pass "Done and a hover at once: Bit Width mapped once, at its place, $rounds times"
for round in $(seq 1 "$rounds"); do
    reshow "Done, moved while withdrawn, then a hover" done_moved_then_hover
done
pass "moved while withdrawn: Bit Width mapped once, at its place, $rounds times"
for round in $(seq 1 "$rounds"); do
    reshow "closed from the Settings menu and hovered in one pass" menu_then_hover
done
pass "closed from the menu and hovered in one pass: Bit Width mapped once, at its place, $rounds times"
for round in $(seq 1 "$rounds"); do
    reshow "closed and hovered while the window manager is busy" busy_menu_then_hover
done
pass "closed and hovered while the window manager is busy: Bit Width mapped once, at its place, $rounds times"
import -window root "$work/shot.png"
cp "$work/shot.png" "${RESHOW_SHOT:-/dev/null}" 2>/dev/null || true
