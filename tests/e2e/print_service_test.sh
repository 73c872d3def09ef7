#!/usr/bin/env bash
# Printing on a real print service: a print daemon of the test's own (its own
# configuration, spool and logs in a scratch folder, reached only through a
# socket there) with one queue. File, Print Settings Sheet, the queue chosen
# in the print dialog with the keyboard, Print: a queue that accepts gets the
# page and no error box shows; a queue that rejects jobs, a queue removed while
# the dialog was open and a daemon stopped while it was open each give the
# error box with the queue's name and the service's reason (for the queue
# that rejects, the reason its operator gave as well), and no job. A daemon
# that takes calls but does not answer them gives the error box soon, and
# with no daemon the dialog says that no printer was found.
# The box is read as a screen reader reads it, on an accessibility bus of the
# test's own. Run inside virtual_display.sh; takes the program's path. Exits 77
# (skipped) only when no print daemon can be started here, or pyatspi is missing.
set -euo pipefail
program="$1"
here="$(dirname "$0")"
# The daemon and the queue tools live in the system's program folders, which
# an ordinary user's path may lack.
export PATH="$PATH:/usr/sbin:/sbin"

for tool in cupsd lpadmin cupsreject lpstat; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (Debian: cups-daemon, cups-client)"; exit 77; }
done

source "$here/lib.sh"
use_accessibility_bus "$@"
service="$(mktemp -d)"
queue=Workshop_Laser
export CUPS_SERVER="$service/socket"

# The daemon as the test's own user, in the foreground of a background job:
# lib.sh's finish ends it with the window manager, and the time limit when a
# failure leaves it behind.
start_print_service() {
    mkdir -p "$service/conf" "$service/spool/tmp" "$service/cache" "$service/state" "$service/log"
    cat >"$service/conf/cups-files.conf" <<EOF
ServerRoot $service/conf
RequestRoot $service/spool
TempDir $service/spool/tmp
CacheDir $service/cache
StateDir $service/state
AccessLog $service/log/access_log
ErrorLog $service/log/error_log
PageLog $service/log/page_log
SystemGroup $(id -gn)
EOF
    # No authentication and no browsing: only this socket, only this test.
    # Printed jobs keep their files, so the page that arrived can be read.
    cat >"$service/conf/cupsd.conf" <<EOF
Listen $CUPS_SERVER
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    timeout 180 cupsd -f -c "$service/conf/cupsd.conf" -s "$service/conf/cups-files.conf" \
        </dev/null >"$service/log/daemon.log" 2>&1 &
    daemon=$!
    for _ in $(seq 1 50); do
        lpstat -r 2>/dev/null | grep -q "is running" && return 0
        kill -0 "$daemon" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
stop_print_service() {
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
}
# Stops the daemon itself (the time limit's child) by a signal, so that it
# takes calls without answering them, and lets it go on.
pause_print_service() { kill -STOP "$(pgrep -P "$daemon")"; }
resume_print_service() { kill -CONT "$(pgrep -P "$daemon")"; }
add_queue() { lpadmin -p "$queue" -v file:/dev/null -E; }

if ! start_print_service; then
    echo "SKIP: the print daemon did not start here:"
    cat "$service/log/daemon.log" "$service/log/error_log" 2>/dev/null | tail -5 || true
    stop_print_service
    rm -rf "$service"
    exit 77
fi
add_queue || { stop_print_service; echo "FAIL: lpadmin could not add the queue"; exit 1; }

POINTER_AT="1279 1023" start_program "$program"
shots="${SHOTS:-$work}"
# The daemon's folder goes with the program's; a failure keeps both to look at.
trap 'status=$?; rm -rf "$service"; (exit "$status"); finish' EXIT

wait_window "Setup" || fail "the main window did not appear"
wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
wait_window "Base Address" || fail "Start did not open the Base Address window"

# Activates the newest visible window of this name, unless it is active.
bring_up() {
    local id
    id="$(xdotool search --onlyvisible --name "^$1\$" | tail -1)"
    [ -n "$id" ] || return 1
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && return 0
    xdotool windowactivate --sync "$id"
    sleep 0.3
}
# Whether no window of this name is visible within 3 seconds.
gone_soon() {
    for _ in $(seq 1 30); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# File, Print Settings Sheet; in the dialog, Alt+N goes to the printer list
# and the queue's name is typed to choose it. Returns with the dialog open.
open_print_dialog() {
    bring_up Setup
    xdotool key alt+f
    sleep 0.3
    xdotool key p
    wait_window "Print" || fail "File, Print Settings Sheet did not open the print dialog"
    bring_up Print
    sleep 0.3
    xdotool key alt+n
    sleep 0.2
    xdotool type --delay 30 "$queue"
    sleep 0.5
    import -window root "$shots/print-dialog-$1.png"
}
# Return presses Print. A key pressed while the window manager hands the
# focus over is now and then lost: while the dialog is still there after a
# while, Return goes again (the dialog closes before any error box opens).
press_print() {
    for _ in 1 2 3; do
        bring_up Print
        xdotool key Return
        gone_soon Print && return 0
    done
    fail "the print dialog stayed open after Return"
}
jobs_in_spool() { find "$service/spool" -maxdepth 1 -name 'd*' | wc -l; }

# The error box's text as a screen reader reads it; the box is closed after.
error_box_text() {
    wait_window "Error" || fail "no error box after a print that failed ($1)"
    import -window root "$shots/error-$1.png"
    local text
    text="$("$python" "$here/window_text.py" Error)" || fail "the error box could not be read ($1)"
    bring_up Error
    xdotool key Return
    wait_window "Error" gone || fail "the error box stayed open after Return ($1)"
    printf '%s\n' "$text"
}
# The box names the queue on the line after the message and gives the
# reasons.
expect_error_box() {
    local case="$1" reason text
    text="$(error_box_text "$case")"
    grep -qxF "The settings sheet could not be printed on" <<<"$text" &&
        grep -A1 -xF "The settings sheet could not be printed on" <<<"$text" | grep -qxF "$queue" ||
        fail "the error box does not name $queue ($case): $text"
    for reason in "${@:2}"; do
        grep -qF "$reason" <<<"$text" || fail "the error box does not say \"$reason\" ($case): $text"
    done
}

# An accepting queue: the page arrives as the job's file, and nothing says
# it failed.
open_print_dialog accepted
press_print
for _ in $(seq 1 50); do [ "$(lpstat -W completed -o "$queue" | wc -l)" -ge 1 ] && break; sleep 0.1; done
[ "$(lpstat -W completed -o "$queue" | wc -l)" -eq 1 ] || fail "the job did not complete: $(lpstat -W all -o)"
page="$(find "$service/spool" -maxdepth 1 -name 'd*')"
[ "$(head -c 5 "$page" 2>/dev/null)" = "%PDF-" ] || fail "the job's file is no page: $page"
sleep 2
! xdotool search --onlyvisible --name '^Error$' >/dev/null || fail "an error box came after a print that worked"
pass "an accepting queue got the page and no error box showed"

jobs="$(jobs_in_spool)"
cupsreject -r "Out of paper in tray 2" "$queue"
open_print_dialog rejecting
press_print
expect_error_box rejecting "is not accepting jobs" "Reason given: Out of paper in tray 2"
[ "$(jobs_in_spool)" -eq "$jobs" ] || fail "a job was queued on a queue that rejects jobs"
pass "a queue that rejects jobs gives the error box with its name, the service's reason and the operator's"

open_print_dialog removed
lpadmin -x "$queue"
press_print
expect_error_box removed "The printer is not installed."
pass "a queue removed while the dialog was open gives the error box, and the service is not blamed"

# A daemon that takes calls but does not answer them (stopped by a signal,
# as a hung one): the program gives up on it after a short while, with the
# windows painting meanwhile, instead of waiting out the library's minutes
# on every call. Before the dialog: no dialog, the error box names the
# service. While the dialog was open: the error box names the queue.
add_queue
jobs="$(jobs_in_spool)"
pause_print_service
bring_up Setup
xdotool key alt+f
sleep 0.3
xdotool key p
text="$(error_box_text silent)"
grep -qF "The print service at $CUPS_SERVER does not answer" <<<"$text" ||
    fail "the error box does not name the print service that does not answer: $text"
! xdotool search --onlyvisible --name '^Print$' >/dev/null || fail "the print dialog opened on a service that does not answer"
resume_print_service
pass "a daemon that does not answer gives the error box naming it, and no print dialog"

open_print_dialog silent-while-open
pause_print_service
# The dialog stays while the service is asked: Return goes again only when
# no error box came of it.
for _ in 1 2 3; do
    bring_up Print || true
    xdotool key Return
    wait_window "Error" && break
done
expect_error_box silent-while-open "The print service at $CUPS_SERVER does not answer"
resume_print_service
[ "$(jobs_in_spool)" -eq "$jobs" ] || fail "a job appeared although the daemon did not answer"
pass "a daemon that stops answering while the dialog was open gives the error box with the queue's name"

open_print_dialog stopped
stop_print_service
press_print
expect_error_box stopped "The print service is not running or cannot be reached."
[ "$(jobs_in_spool)" -eq "$jobs" ] || fail "a job appeared although the daemon was stopped"
pass "a daemon stopped while the dialog was open gives the error box with the queue's name"

# With no print service at all the dialog offers only a file, and says why.
bring_up Setup
xdotool key alt+f
sleep 0.3
xdotool key p
wait_window "Print" || fail "File, Print Settings Sheet did not open the print dialog without a print service"
import -window root "$shots/print-dialog-no-service.png"
text="$("$python" "$here/window_text.py" Print)" || fail "the print dialog could not be read"
grep -qF "No printer was found" <<<"$text" && grep -qF "Save Settings Sheet" <<<"$text" ||
    fail "the print dialog does not say that no printer was found and the sheet can be saved: $text"
bring_up Print
xdotool key Escape
wait_window "Print" gone || fail "the print dialog stayed open after Escape"
pass "without a print service the dialog says no printer was found and the sheet can still be saved"
