#!/bin/sh
# SPDX-License-Identifier: MIT
# The filter is described in four places: the sandbox's header, the
# README's Security section, the manual's SECURITY section and HACKING's
# sandbox section. Fails on each call that a rule of the table allows and
# one of them does not name, and on each that does not say a refused call
# fails with EKEYREJECTED: a rule added or widened to a new call must be
# told to the reader too.
# Names count where they are set as a call's name: in backquotes in the
# Markdown files, as a word of a bold .B, .BR or .RB line in the manual,
# followed by a comma, a closing parenthesis or a semicolon in the header.
# Usage: filter_doc_test.sh SOURCE_DIR
set -eu
test_name=filter_doc_test
. "$(dirname "$0")/script_setup.sh"
src=$1

# The calls of the table, each once, whatever the architecture.
sed -n 's/.*allow(__NR_\([a-z0-9_]*\).*/\1/p' "$src/sandbox/seccomp_filter.h" | sort -u \
  > "$tmp/calls"
[ "$(wc -l < "$tmp/calls")" -ge 10 ] || fail "found too few calls in the rule table: has its form changed?"

# section FILE FIRST NEXT: the lines of FILE from the one that is FIRST up
# to the next that starts with NEXT.
section() {
  awk -v first="$2" -v next_one="$3" '
    $0 == first { on = 1; print; next }
    on && index($0, next_one) == 1 { exit }
    on { print }' "$1"
}
section "$src/README.md" "## Security" "## " > "$tmp/README.md"
section "$src/HACKING.md" "## The sandbox" "## " > "$tmp/HACKING.md"
section "$src/doc/bitplot.1.in" ".SH SECURITY" ".SH " > "$tmp/bitplot.1.in"
sed -n '/^\/\/ Once the input is open/,/^void pm_sandbox(/p' "$src/sandbox/sandbox.h" \
  > "$tmp/sandbox.h"
# The manual's bold words, one a line.
sed -n 's/^\.\(B\|BR\|RB\) //p' "$tmp/bitplot.1.in" | tr ' ' '\n' > "$tmp/bold"

for place in README.md HACKING.md bitplot.1.in sandbox.h; do
  [ -s "$tmp/$place" ] || fail "no filter's description found in $place"
  grep -q EKEYREJECTED "$tmp/$place" || fail "$place does not say a refused call fails with EKEYREJECTED"
done
missing=
while read -r call; do
  grep -qF "\`$call\`" "$tmp/README.md" || missing="$missing README.md:$call"
  grep -qF "\`$call\`" "$tmp/HACKING.md" || missing="$missing HACKING.md:$call"
  grep -qxF "$call" "$tmp/bold" || missing="$missing bitplot.1.in:$call"
  grep -qE "[ (]$call[,);]" "$tmp/sandbox.h" || missing="$missing sandbox.h:$call"
done < "$tmp/calls"
[ -z "$missing" ] || fail "allowed by the filter but not named:$missing"
echo "$(wc -l < "$tmp/calls") calls, each named in the four descriptions"
