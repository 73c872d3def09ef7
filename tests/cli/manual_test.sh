#!/usr/bin/env bash
# The manual page gives every option the program's help lists an entry of
# its own. Takes the program and the manual page's source.
set -euo pipefail
program="$1"
manual="$2"
missing=""
for option in $("$program" --help | grep -oE -- '(^| )-(-[a-z]+|[a-z])' | tr -d ' ' | sort -u); do
    escaped="${option//-/\\\\-}"
    # An entry: a paragraph tag line (.TP) followed by the option in bold.
    grep -A1 -- '^\.TP' "$manual" | grep -qE -- "^\.B[IR]? (.* )?${escaped}([ ,\"]|$)" || missing+=" $option"
done
[ -z "$missing" ] || { echo "FAIL: the manual page has no entry for:$missing"; exit 1; }
echo "ok - the manual page has an entry for every option"
