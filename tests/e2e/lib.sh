# Shared by the real-display tests: start the program under a window
# manager, wait for windows, read screenshots. Source it inside
# virtual_display.sh, which gives the test its own X server and session bus.

# Starts a window manager (openbox unless WM names another) and the
# program with the given arguments; $app is its process, $wm_pid the window
# manager's, $work a scratch folder.
# POINTER_AT="x y" puts the pointer there before the program starts (the
# server takes no pointer moves before a window manager runs).
start_program() {
    work="$(mktemp -d)"
    trap finish EXIT
    # A window manager that could not open the display while many servers
    # started at once is started again.
    local tries
    for tries in 1 2 3; do
        "${WM:-openbox}" >"$work/wm.log" 2>&1 &
        wm_pid=$!
        wait_window_manager && break
        [ "$tries" -lt 3 ] || fail "the window manager ${WM:-openbox} did not start: $(tail -n 3 "$work/wm.log")"
        kill "$wm_pid" 2>/dev/null || true
    done
    if [ -n "${POINTER_AT:-}" ]; then xdotool mousemove $POINTER_AT; fi
    "$@" >"$work/out.log" 2>&1 &
    app=$!
}

# Waits until a window manager has taken the screen: it names its check
# window on the root window once it manages windows. A program started
# before that maps its windows unmanaged, without frames.
wait_window_manager() {
    for _ in $(seq 1 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Starts the program as start_program does, waits for its main window and
# the help window it opens by itself, and presses Start there, which opens
# Base Address; $main_id is then the main window.
start_at_base_address() {
    start_program "$@"
    wait_window "Setup" || fail "the main window did not appear"
    wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"
    xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
    wait_window "Base Address" || fail "Start did not open the Base Address window"
    main_id="$(xdotool search --onlyvisible --name '^Setup$' | head -1)"
}

# In a sanitizer build, leaks are looked for when the program ends normally.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp}"

# Ends the program as its user does, by closing the main window, and fails
# when it does not end by itself or ends with a failure (a sanitizer's report
# among them), showing what it wrote.
end_program() {
    local status
    if kill -0 "$app" 2>/dev/null; then
        for id in $(xdotool search --name '^Setup$' 2>/dev/null); do wmctrl -i -c "$id" 2>/dev/null || true; done
        for _ in $(seq 1 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$app" 2>/dev/null; then
            kill "$app" 2>/dev/null || true
            echo "FAIL: the program did not end when its main window was closed"
            return 1
        fi
    fi
    wait "$app" && return 0 || status=$?
    echo "FAIL: the program ended with status $status:"
    cat "$work/out.log"
    return 1
}

# The test's end: the program ends normally, then the window manager goes.
finish() {
    local status=$?
    end_program || status=1
    kill $(jobs -p) 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}

# Ends the program and starts it again with the given arguments, under the
# same window manager.
restart_program() {
    end_program || exit 1
    "$@" >"$work/out.log" 2>&1 &
    app=$!
}

fail() { echo "FAIL: $*"; import -window root "$work/fail.png" 2>/dev/null && echo "screenshot kept in $work/fail.png"; trap - EXIT; exit 1; }
pass() { echo "ok - $*"; }

# Waits until a visible window with exactly this name exists (or is gone,
# with "gone"), for up to 30 seconds: a loaded machine, or a program under the
# sanitizers, may take that long to start.
wait_window() {
    local name="$1" want="${2:-there}"
    for _ in $(seq 1 300); do
        if xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1; then
            [ "$want" = there ] && return 0
        else
            [ "$want" = gone ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# Takes screenshots until the check passes, for a few seconds: the
# program repaints when the display server gets round to it.
eventually() {
    for _ in $(seq 1 12); do
        import -window root "$work/shot.png"
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Counts the strongly yellow pixels of a rectangle of the last screenshot.
yellow_pixels() {
    convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 > 180 && $4 > 180 && $5 < 140 { n++ } END { print n + 0 }'
}

# Absolute place and size of a visible window's client area, as "x y w h".
client_of() {
    local info
    info="$(xwininfo -id "$(xdotool search --onlyvisible --name "^$1\$" | head -1)")"
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}' <<<"$info"
}

# Whether the pixel of the last screenshot is near the given colour.
near() {
    read -r r g b <<<"$(convert "$work/shot.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- | awk -F'[(),]' 'NR == 2 {print $3, $4, $5}')"
    [ $(( (r - $3) * (r - $3) + (g - $4) * (g - $4) + (b - $5) * (b - $5) )) -lt 2000 ]
}

# Presses the button of a shown option window: Done or Next.
press() {
    local wx wy ww wh
    read -r wx wy ww wh <<<"$(client_of "$1")"
    if [ "$2" = next ]; then
        xdotool mousemove "$((wx + ww / 2))" "$((wy + wh - 44 + 12))" click 1
    else
        xdotool mousemove "$((wx + ww - 64 + 29))" "$((wy + wh - 44 + 12))" click 1
    fi
}

# From the start window: closes Base Address by Done, then opens Bit Width by
# a click on its circle, which lies beside the window, so the click holds it,
# and parks the pointer below the board. Sets id (Bit Width's window),
# designed (its outer frame, "x y w h") and circle (its circle's centre).
hold_bit_width() {
    local sx sy sw sh board_x board_y
    read -r sx sy sw sh <<<"$(client_of Setup)"
    board_x=$((sx + (sw + 8 - 600) / 2))
    board_y=$((sy + 20 + (sh - 20 + 47 - 207) / 2))
    park_y=$((board_y + 260))
    circle=("$((board_x + 514))" "$((board_y + 6))")
    press "Base Address" done
    wait_window "Base Address" gone || fail "Done did not close Base Address"
    park
    sleep 0.2
    xdotool mousemove "${circle[@]}" click 1
    wait_window "Bit Width" || fail "a click on its circle did not open Bit Width"
    sleep 0.5
    park
    id="$(xdotool search --onlyvisible --name '^Bit Width$' | head -1)"
    designed="$(frame_of "Bit Width")"
}

# Puts the pointer below the board, over no circle (once hold_bit_width ran).
park() { xdotool mousemove 5 "$park_y"; }

# Clicks into the Base Address window's address box and types the keys over
# what it holds, without Enter; $bx $by is then the window's client corner.
type_into_address_box() {
    xdotool search --onlyvisible --name '^Base Address$' windowactivate --sync
    read -r bx by _ _ <<<"$(client_of "Base Address")"
    xdotool mousemove "$((bx + 64 + 20))" "$((by + 8 + 10))" click 1
    sleep 0.2
    xdotool key ctrl+a BackSpace
    xdotool key --delay 80 "$@"
    sleep 0.3
}

# Outer frame of a visible window, the window manager's decoration
# included, as "x y w h".
frame_of() {
    local id extents
    id="$(xdotool search --onlyvisible --name "^$1\$" | head -1)"
    read -r x y w h <<<"$(client_of "$1")"
    extents="$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ' ')"
    local l=0 r=0 t=0 b=0
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Moves the pointer in a straight line, a few pixels at a time, as a person
# moving the mouse slowly does.
slide() {
    local x0=$1 y0=$2 x1=$3 y1=$4 step=${5:-3}
    local dx=$((x1 - x0)) dy=$((y1 - y0))
    local n=$(((${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / step))
    [ "$n" -lt 1 ] && n=1
    for i in $(seq 1 "$n"); do
        xdotool mousemove "$((x0 + dx * i / n))" "$((y0 + dy * i / n))"
        sleep 0.02
    done
}

# Rows from the first to the last holding a near-black pixel, in a rectangle
# of the last screenshot; 0 when there is none.
ink_rows() {
    convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        awk -F'[(),:]' 'NR > 1 && $4 + $5 + $6 < 150 { y = $2 + 0; if (!n++ || y < lo) lo = y; if (y > hi) hi = y }
            END { print n ? hi - lo + 1 : 0 }'
}

# Counts the columns of a rectangle of the last screenshot that hold a dark,
# text-coloured pixel: about how wide the text drawn there is.
ink_columns() {
    convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        awk -F'[(),:]' 'NR > 1 && $4 + $5 + $6 < 200 { seen[$1] = 1 } END { print length(seen) }'
}

# From the Base Address window (client corner $bx $by), Next opens IRQ Level
# and IRQ5 is chosen in its list with the keyboard; $ix $iy is then the IRQ
# Level window's client corner.
choose_irq5_after_base_address() {
    xdotool mousemove "$((bx + 161 / 2))" "$((by + 116 + 58 + 51 - 44 + 12))" click 1
    wait_window "IRQ Level" || fail "Next did not open the IRQ Level window"
    read -r ix iy _ _ <<<"$(client_of "IRQ Level")"
    xdotool mousemove "$((ix + 20 + 30))" "$((iy + 21 + 10))" click 1
    sleep 0.3
    xdotool key Escape
    for _ in 1 2 3 4; do xdotool key Down; sleep 0.1; done
}

# Whether the last screenshot shows, in the IRQ Level window at $ix $iy, the
# jumper under 5 closed and the one under 4 open.
only_five_closed() {
    near "$((ix + 174 + 3))" "$((iy + 60 + 21))" 128 0 0 && ! near "$((ix + 157 + 3))" "$((iy + 60 + 21))" 128 0 0
}

# Counts the pixels of a rectangle of the last screenshot near the colour r g b.
colour_pixels() {
    convert "$work/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
        awk -F'[(),]' -v r="$5" -v g="$6" -v b="$7" \
            'NR > 1 && ($3 - r) ^ 2 + ($4 - g) ^ 2 + ($5 - b) ^ 2 < 2000 { n++ } END { print n + 0 }'
}

# The Settings menu opens each option's window, held.
settings_menu() {
    xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
    xdotool key alt+s
    sleep 0.3
    xdotool key "$1"
    wait_window "$2" || fail "Settings, $2 did not open its window"
    sleep 0.3
}

# Starts the accessibility bus on the test's own session bus and turns
# accessibility on the way a screen reader does; $python is then a Python
# with pyatspi. Exits 77 (skipped) when pyatspi is not installed.
use_accessibility_bus() {
    python=""
    for candidate in /usr/bin/python3 python3; do
        if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
            python="$candidate"
            break
        fi
    done
    if [ -z "$python" ]; then
        echo "SKIP: pyatspi is not installed (Debian: python3-pyatspi)"
        exit 77
    fi
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "FAIL: no session bus of the test's own (run it in virtual_display.sh)"; exit 1; }

    launcher=""
    for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$candidate" ] && launcher="$candidate" && break
    done
    [ -n "$launcher" ] || { echo "FAIL: at-spi-bus-launcher (package at-spi2-core) is missing"; exit 1; }
    "$launcher" --launch-immediately >/dev/null 2>&1 &

    # Turn accessibility on the way a screen reader does, once the bus is there.
    "$python" - <<'PY' || { echo "FAIL: the accessibility bus did not start"; exit 1; }
import time
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
for _ in range(100):
    try:
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, 1000, None)
        break
    except GLib.Error:
        time.sleep(0.1)
bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
              GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))), None, 0, 1000, None)
PY
}
