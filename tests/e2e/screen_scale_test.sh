#!/usr/bin/env bash
# The program on a screen of scale 2, as an X desktop sets it (Xft.dpi 192),
# against scale 1 on the same screen: the help window's Start caption must be
# set at twice the size, not drawn small with its letters spread apart.
# Run inside virtual_display.sh on a screen large enough for scale 2; takes the
# program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"

# Height in screen pixels of the Start button's caption: the near-black rows
# in the button, which sits centred 8 logical pixels above the help window's
# bottom edge, 173 x 25 logical pixels.
caption_height() {
    local scale="$1" x y w h
    wait_window "Instructions for Settings utility" || fail "the help window did not appear at scale $scale"
    sleep 1
    read -r x y w h <<<"$(client_of "Instructions for Settings utility")"
    import -window root "$work/shot.png"
    cp "$work/shot.png" "$work/scale-$scale.png"
    ink_rows "$((x + w / 2 - 80 * scale))" "$((y + h - 31 * scale))" "$((160 * scale))" "$((21 * scale))"
}

start_program "$program"
one=$(caption_height 1)
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
restart_program "$program"
two=$(caption_height 2)
echo "caption height: $one pixels at scale 1, $two at scale 2"
[ "$one" -gt 4 ] || fail "no caption found at scale 1"
# About twice as tall: a caption drawn at its scale-1 size fails.
[ $((two * 10)) -ge $((one * 15)) ] && [ $((two * 10)) -le $((one * 25)) ] ||
    fail "the caption is $two pixels tall at scale 2 against $one at scale 1"
pass "at scale 2 the caption is drawn at twice the size"
