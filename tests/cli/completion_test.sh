#!/usr/bin/env bash
# The bash completion offers every option the program's help lists, and the
# values each option takes: each value the program names as accepted, and
# none that it refuses. Takes the program and the completion file.
set -euo pipefail
program="$1"
source "$2"
fail() { echo "FAIL: $*"; exit 1; }

complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _dpx508_settings
    echo "${COMPREPLY[*]}"
}

help_options="$("$program" --help | grep -oE -- '(^| )-(-[a-z]+|[a-z])' | tr -d ' ' | sort -u | tr '\n' ' ')"
offered="$(complete_words dpx508-settings - | tr ' ' '\n' | sort -u | tr '\n' ' ')"
[ "$offered" = "$help_options" ] || fail "completion offers '$offered', the help lists '$help_options'"

# The values the program's message about a wrong value lists ("give none,
# 2, 3 or 4"), and whether it takes a value.
accepted_values() {
    "$program" "$1" '?' 2>&1 | sed -n 's/.*: give //p' | sed 's/, / /g; s/ or / /g'
}
takes() {
    ! "$program" "$1" "$2" 2>&1 | grep -q "does not take"
}
for option in --bits --irq --buffer --interrupt --paper; do
    offered="$(complete_words dpx508-settings "$option" "")"
    for value in $(accepted_values "$option"); do
        [[ " $offered " == *" $value "* ]] || fail "after '$option' the completion does not offer '$value'"
    done
    for value in $offered; do
        takes "$option" "$value" || fail "the completion offers '$option $value', which the program refuses"
    done
done

check() {
    local expected="$1"; shift
    local got; got="$(complete_words "$@")"
    [ "$got" = "$expected" ] || fail "after '$*' the completion offers '$got', not '$expected'"
}
check "--bits" dpx508-settings --bi
check "96 120" dpx508-settings --bits ""
check "10 11 12 14 15" dpx508-settings --irq 1
check "irq10 irq11 irq12 irq14 irq15" dpx508-settings --irq IRQ1
check "always-enabled" dpx508-settings --address 300 --buffer al
check "software-tristated" dpx508-settings --buffer Soft
check "letter" dpx508-settings --paper L
check "always-enabled" dpx508-settings --interrupt = al
check "a4 letter" dpx508-settings --paper =
check "" dpx508-settings --address ""

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/sheets"
touch "$work/card.pdf" "$work/card.PNG" "$work/card.jpg"
check "$work/sheets $work/card.pdf $work/card.PNG" dpx508-settings --sheet "$work/"
echo "ok - the completion offers the options and their values"
