#!/usr/bin/env bash
# Dialogs above the option windows: with three option windows open, held and
# moved to the middle of the screen, the save dialog, its question before a
# file is replaced, the error box and the print dialog each open above all of
# them; once they are gone the option windows stand above the main window
# again. Read from the window manager's stacking list, and kept as
# screenshots. Run inside virtual_display.sh (WM names the window manager); takes the
# program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"
POINTER_AT="1279 1023" start_program "$program"
shots="${SHOTS:-$work}"

wait_window "Setup" || fail "the main window did not appear"
wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
wait_window "Base Address" || fail "Start did not open the Base Address window"

settings_menu i "IRQ Level"
settings_menu w "Bit Width"
options=("Base Address" "IRQ Level" "Bit Width")
# Where a dialog opens: over the middle of the screen.
offset=0
for name in "${options[@]}"; do
    xdotool search --onlyvisible --name "^$name\$" windowmove $((480 + offset)) $((380 + offset))
    offset=$((offset + 40))
done
sleep 0.5

# Window ids of the X clients, bottom to top.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do echo $((id)); done; }
place_of() { stacking | grep -nx "$1" | cut -d: -f1; }
id_of() { xdotool search --onlyvisible --name "^$1\$" | tail -1; }

# The newest visible window of this name stands above every option window
# (and the option windows above the main window when asked for "main").
above_options() {
    local top place name
    top="$(place_of "$(id_of "$1")")"
    [ -n "$top" ] || return 1
    for name in "${options[@]}"; do
        place="$(place_of "$(id_of "$name")")"
        [ -n "$place" ] && [ "$place" -lt "$top" ] || return 1
    done
}
options_above_main() {
    local main name place
    main="$(place_of "$(id_of Setup)")"
    for name in "${options[@]}"; do
        place="$(place_of "$(id_of "$name")")"
        [ -n "$place" ] && [ "$place" -gt "$main" ] || return 1
        xprop -id "$(id_of "$name")" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || return 1
    done
}
# Waits for the window manager to settle on an order.
settles() { for _ in $(seq 1 30); do "$@" && return 0; sleep 0.1; done; return 1; }

settles options_above_main || fail "the option windows do not stay above the main window"
pass "three option windows stand above the main window"

open_save_dialog() {
    xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
    xdotool key alt+f
    sleep 0.3
    xdotool key s
    wait_window "Save Settings Sheet" || fail "File, Save Settings Sheet did not open the save dialog"
    sleep 0.5
}
# Types the name into the dialog's name field and presses Enter. The field's
# completion list may take the first Enter; then a second one goes.
type_file_name() {
    xdotool search --onlyvisible --name "^$2\$" windowactivate --sync
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.5
    local before
    before="$(xdotool search --onlyvisible --name '.' | sort | tr '\n' ' ')"
    xdotool key Return
    for _ in $(seq 1 20); do
        [ "$(xdotool search --onlyvisible --name '.' | sort | tr '\n' ' ')" != "$before" ] && return 0
        sleep 0.1
    done
    xdotool key Return
}

open_save_dialog
settles above_options "Save Settings Sheet" || fail "the save dialog opened below an option window"
import -window root "$shots/save-dialog.png"
pass "the save dialog stands above the option windows"
type_file_name "$work/sheet.pdf" "Save Settings Sheet"
wait_window "Save Settings Sheet" gone || fail "the save dialog stayed open"
for _ in $(seq 1 50); do [ -s "$work/sheet.pdf" ] && break; sleep 0.1; done
[ -s "$work/sheet.pdf" ] || fail "the sheet was not saved"
settles options_above_main || fail "the option windows did not step up again after the save dialog"
pass "after the dialog the option windows stand above the main window again"

# The same name again: the question before the file is replaced.
open_save_dialog
type_file_name "$work/sheet.pdf" "Save Settings Sheet"
sleep 1
[ "$(xdotool search --onlyvisible --name '^Save Settings Sheet$' | wc -l)" -ge 2 ] || fail "no question before replacing the file"
settles above_options "Save Settings Sheet" || fail "the question opened below an option window"
import -window root "$shots/replace-question.png"
pass "the question before replacing a file stands above the option windows"
# No, the default: back to the dialog.
xdotool key Return
sleep 0.5
xdotool search --onlyvisible --name '^Save Settings Sheet$' windowactivate --sync
xdotool key Escape
wait_window "Save Settings Sheet" gone || fail "the save dialog stayed open after Escape"

# A place nobody can write: the error box.
open_save_dialog
type_file_name "/sys/sheet.pdf" "Save Settings Sheet"
wait_window "Error" || fail "no error box for a file that cannot be written"
settles above_options "Error" || fail "the error box opened below an option window"
import -window root "$shots/error-box.png"
pass "the error box stands above the option windows"
xdotool search --onlyvisible --name '^Error$' windowactivate --sync
xdotool key Return
wait_window "Error" gone || fail "the error box stayed open"
settles options_above_main || fail "the option windows did not step up again after the error box"

xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
xdotool key alt+f
sleep 0.3
xdotool key p
wait_window "Print" || fail "File, Print Settings Sheet did not open the print dialog"
settles above_options "Print" || fail "the print dialog opened below an option window"
import -window root "$shots/print-dialog.png"
pass "the print dialog stands above the option windows"
xdotool search --onlyvisible --name '^Print$' windowactivate --sync
xdotool key Escape
wait_window "Print" gone || fail "the print dialog stayed open"
settles options_above_main || fail "the option windows did not step up again after the print dialog"
pass "every dialog came above the option windows, and they went back on top after"
