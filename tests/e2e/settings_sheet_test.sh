#!/usr/bin/env bash
# Sets 2F8, IRQ5 and 120 bits in the real program, saves the settings sheet
# through File, Save Settings Sheet and the real save dialog, as PDF and as
# PNG, and reads the files back. Run inside virtual_display.sh; takes the program's path.
set -euo pipefail
program="$1"
source "$(dirname "$0")/lib.sh"
# A locale that measures in inches: the sheet comes on Letter paper (the
# headless tests see A4 in the default locale).
start_program env LC_ALL=en_US.UTF-8 "$program"
out="$work/sheets"
mkdir -p "$out"

wait_window "Setup" || fail "the main window did not appear"
wait_window "Instructions for Settings utility" || fail "the help window did not appear by itself"
xdotool search --onlyvisible --name '^Instructions for Settings utility$' windowactivate --sync key Return
wait_window "Base Address" || fail "Start did not open the Base Address window"

# Base Address: 2f8 and Enter in the address box.
sleep 0.5
type_into_address_box 2 f 8
# Enter again is harmless (the address is already normalised), and on a busy
# machine the display server now and then loses a key press.
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.3

# Picks the entry of an option window's list by its keys: the list sits at
# (x, y) of the window's client area; Escape closes the drop-down the click
# opened, then the arrow keys step through the entries.
choose() {
    local window="$1" x="$2" y="$3" steps="$4" wx wy
    read -r wx wy _ _ <<<"$(client_of "$window")"
    xdotool mousemove "$((wx + x))" "$((wy + y))" click 1
    sleep 0.3
    xdotool key Escape
    for _ in $(seq 1 "$steps"); do xdotool key Down; sleep 0.1; done
}

settings_menu i "IRQ Level"
choose "IRQ Level" 50 31 4
settings_menu w "Bit Width"
choose "Bit Width" 45 30 1
pass "2F8, IRQ5 and 120 bits set"

# Answers the save dialog by typing the whole path over the proposed name;
# the file written is the second argument when it is not the typed name.
save_sheet() {
    local typed="$1" file="${2:-$1}"
    xdotool search --onlyvisible --name '^Setup$' windowactivate --sync
    xdotool key alt+f
    sleep 0.3
    xdotool key s
    wait_window "Save Settings Sheet" || fail "File, Save Settings Sheet did not open the save dialog"
    xdotool search --onlyvisible --name '^Save Settings Sheet$' windowactivate --sync
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$typed"
    sleep 0.5
    xdotool key Return
    wait_window "Save Settings Sheet" gone || fail "the save dialog stayed open"
    for _ in $(seq 1 50); do [ -s "$file" ] && break; sleep 0.1; done
    [ -s "$file" ] || fail "no file at $file"
}

save_sheet "$out/card.pdf"
pass "saved as PDF through the File menu"

pdftotext -layout "$out/card.pdf" "$out/card.txt"
for text in "KELIX DPX-508 Series Settings Sheet" "Settings as of" \
    "Base Address" "2F8, decoded as 2E0: I/O range 2E0–2FF (32 bytes)" \
    "Switches: A9 OFF, A8 ON, A7 OFF, A6 OFF, A5 OFF, A4 OFF" \
    "IRQ Level" "IRQ5" "Buffer Enabling" "Software Tristated" "Bit Width" "120 Bits" \
    "Interrupt Enabling" "Programmable" "Pull Up/Down" "Please contact technical support for assistance in" \
    "Conflict Check" "Checked against $(hostname) on"; do
    grep -qF "$text" "$out/card.txt" || fail "the PDF does not say: $text"
done
pdfinfo "$out/card.pdf" >"$out/info.txt"
grep -q "^Pages: *1$" "$out/info.txt" || fail "the sheet is not one page"
grep -q "^Page size: *612 x 792 pts (letter)" "$out/info.txt" || fail "the sheet is not on Letter paper: $(grep '^Page size' "$out/info.txt")"
pass "the PDF names the card and every choice on one Letter page"

# Where the pieces lie, from the words' boxes (points, 72 per inch): the
# photograph between the date line and the first option's title, the switch
# drawing right of the Base Address texts, above the IRQ Level title.
pdftotext -bbox "$out/card.pdf" "$out/words.html"
word_top() { awk -v w="$1" -F'"' '$0 ~ ">" w "</word>" {print int($4); exit}' "$out/words.html"; }
word_bottom() { awk -v w="$1" -F'"' '$0 ~ ">" w "</word>" {print int($8); exit}' "$out/words.html"; }
made_bottom=$(word_bottom "as")
base_top=$(word_top "Base")
irq_top=$(word_top "IRQ")
[ -n "$made_bottom" ] && [ -n "$base_top" ] && [ -n "$irq_top" ] || fail "the words are not where a sheet has them"

# 100 dots per inch: a point is 100/72 dots.
pdftoppm -r 100 -png -singlefile "$out/card.pdf" "$out/page"
read -r page_w page_h <<<"$(identify -format '%w %h' "$out/page.png")"
dots() { echo $(( $1 * 100 / 72 )); }
region() { convert "$out/page.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:-; }
# The photograph: the card's green board and the yellow rings on it.
photo_top=$(dots "$made_bottom"); photo_h=$(( $(dots "$base_top") - photo_top ))
board_green=$(region 0 "$photo_top" "$page_w" "$photo_h" | awk -F'[(),]' 'NR > 1 && $4 > $3 + 30 && $4 > $5 + 30 { n++ } END { print n + 0 }')
rings=$(region 0 "$photo_top" "$page_w" "$photo_h" | awk -F'[(),]' 'NR > 1 && $3 > 180 && $4 > 180 && $5 < 140 { n++ } END { print n + 0 }')
[ "$board_green" -gt 40000 ] || fail "no photograph on the page ($board_green green dots)"
[ "$rings" -gt 200 ] || fail "no circles on the photograph ($rings yellow dots)"
# The switch bank: a black body with white knobs above its green label strip.
switch_top=$(dots "$base_top"); switch_h=$(( $(dots "$irq_top") - switch_top ))
read -r black white strip <<<"$(region $((page_w / 2)) "$switch_top" $((page_w / 2)) "$switch_h" | awk -F'[(),]' '
    NR > 1 && $3 < 40 && $4 < 40 && $5 < 40 { k++ }
    NR > 1 && $3 > 240 && $4 > 240 && $5 > 240 { w++ }
    NR > 1 && $3 < 40 && $4 > 100 && $4 < 160 && $5 < 40 { g++ }
    END { print k + 0, w + 0, g + 0 }')"
[ "$black" -gt 2000 ] && [ "$strip" -gt 1000 ] || fail "no switch drawing beside the base address ($black black, $strip green dots)"
pass "the photograph with its circles and the switch drawing are on the page"

save_sheet "$out/card.png"
read -r png_w png_h png_res <<<"$(identify -units PixelsPerInch -format '%w %h %x' "$out/card.png")"
[ "$png_w x $png_h" = "2550 x 3300" ] || fail "the PNG is $png_w x $png_h, not a Letter page at 300 dpi"
case "$png_res" in 300*|299.9*) ;; *) fail "the PNG says $png_res dots per inch" ;; esac
pass "saved as PNG: one Letter page at 300 dpi"

# The same settings given to the program with no display write the same page:
# the same words and the same drawings.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=en_US.UTF-8 \
    "$program" --address 2f8 --irq 5 --bits 120 --sheet "$out/headless.pdf" ||
    fail "the command line wrote no sheet"
words() { pdftotext -layout "$1" - | grep -v -e "Settings as of" -e "Checked against"; }
diff <(words "$out/card.pdf") <(words "$out/headless.pdf") >"$out/words.diff" ||
    fail "the headless sheet's words differ from the window's: $(cat "$out/words.diff")"
mkdir "$out/window-images" "$out/headless-images"
pdfimages -png "$out/card.pdf" "$out/window-images/i"
pdfimages -png "$out/headless.pdf" "$out/headless-images/i"
[ "$(ls "$out/window-images" | wc -l)" -eq 6 ] || fail "the window's sheet has not the photograph and five drawings"
for image in "$out"/window-images/*.png; do
    [ "$(compare -metric AE "$image" "$out/headless-images/$(basename "$image")" null: 2>&1)" = 0 ] ||
        fail "the headless sheet's $(basename "$image") differs from the window's"
done
pass "the sheet written with no display is the window's, word for word and dot for dot"

# A name of another type keeps the chosen type and gets its extension.
save_sheet "$out/photo.jpg" "$out/photo.jpg.pdf"
[ "$(head -c 5 "$out/photo.jpg.pdf")" = "%PDF-" ] || fail "photo.jpg.pdf is no PDF"
[ ! -e "$out/photo.jpg" ] || fail "a PDF was written under the name photo.jpg"
pass "a name ending in .jpg is saved as PDF under photo.jpg.pdf"
