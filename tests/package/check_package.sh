#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks it
# as a user's machine would meet it: its name and files, its dependencies,
# the desktop entry and metainfo, lintian, and the program started from the
# unpacked package alone on a virtual X server.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" = --on-display ]; then
    # Second stage, on a virtual display of its own: the unpacked program, started from a
    # folder outside the source tree, shows its main window with the photograph.
    root="$2"
    source "$here/../e2e/lib.sh"
    cd "$work_dir"
    start_program "$root/usr/bin/dpx508-settings"
    wait_window Setup || fail "the installed program showed no main window"
    # The help window covers most of the card; its circles and gold edge
    # fingers still show at the sides.
    photo_shown() { [ "$(yellow_pixels 0 0 1280 1024)" -gt 200 ]; }
    eventually photo_shown ||
        fail "the main window shows no photograph"
    pass "the unpacked program shows its main window"
    exit 0
fi

build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "ok - $*"; }

rm -f "$build"/dpx508-settings_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$build/dpx508-settings_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); built: $(cd "$build" && echo *.deb)"
pass "built $(basename "$deb")"

diff -u "$here/files.txt" <(dpkg-deb -c "$deb" | awk '$NF !~ /\/$/ { print $NF }' | sort) ||
    fail "the package's files differ from the expected list"
pass "file list"

depends="$(dpkg-deb -f "$deb" Depends)"
for need in libqt6widgets6 libjpeg62-turbo fonts-wine fonts-dejavu-core; do
    grep -qE "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need: $depends"
done
pass "dependencies: $depends"

dpkg -x "$deb" "$scratch/root"
out="$(desktop-file-validate "$scratch"/root/usr/share/applications/*.desktop 2>&1)" ||
    fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
out="$(appstreamcli validate --no-net "$scratch"/root/usr/share/metainfo/*.metainfo.xml 2>&1)" ||
    fail "metainfo: $out"
grep -qE '^[EW]:' <<<"$out" && fail "metainfo: $out"
pass "desktop entry and metainfo validate"

# The copyright file holds the licence word for word, its paragraphs kept.
licence="$(sed -n '/^License: Expat$/,$ { /^ /p }' "$scratch"/root/usr/share/doc/dpx508-settings/copyright |
    sed 's/^ //; s/^\.$//')"
diff -u <(sed -n '/^Permission is hereby granted/,$p' "$here/../../LICENSE") <(printf '%s\n' "$licence") ||
    fail "the copyright file's licence differs from LICENSE"
pass "copyright file"

# Lintian warns about itself when run as root, as CI does; that is no tag.
out="$(lintian --fail-on error,warning "$deb" 2>&1)" || fail "lintian: $out"
out="$(grep -v 'running with root privileges' <<<"$out" || true)"
[ -z "$out" ] || fail "lintian: $out"
pass "lintian"

# With no display, the unpacked command finds its window program for the
# sheet and needs none for the switches.
(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY "$scratch/root/usr/bin/dpx508-settings" --irq 5 --sheet sheet.pdf) ||
    fail "the unpacked program wrote no settings sheet without a display"
[ "$(head -c 5 "$scratch/sheet.pdf")" = "%PDF-" ] || fail "the unpacked program's sheet is no PDF"
env -u DISPLAY "$scratch/root/usr/bin/dpx508-settings" --address 300 --switches | grep -q "^Switches: A9 OFF, A8 OFF, A7 ON" ||
    fail "the unpacked program printed no switch positions"
pass "the unpacked program works without a display"

mkdir "$scratch/cwd"
work_dir="$scratch/cwd" bash "$here/../e2e/virtual_display.sh" 1280x1024 \
    env -u SETTINGS_SCREENSHOT bash "$0" --on-display "$scratch/root"
