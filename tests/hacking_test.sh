#!/bin/sh
# SPDX-License-Identifier: MIT
# HACKING.md lists the build's files under cmake/, the suite's tests and
# CI's scenarios; a list that misses one misleads whoever relies on it.
# Fails on each file of cmake/, each test registered in
# tests/CMakeLists.txt and each scenario of .ci/scenarios that HACKING.md
# does not name in backquotes (a file by its name with or without
# .cmake, a test by its name up to the first dot).
# Usage: hacking_test.sh SOURCE_DIR
set -eu
test_name=hacking_test
. "$(dirname "$0")/script_setup.sh"
src=$1
hacking=$src/HACKING.md
[ -f "$hacking" ] || fail "no $hacking"

# Every name the three places define, one a line, as KIND NAME.
{
  for file in "$src"/cmake/*.cmake; do
    echo "cmake/ $(basename "$file" .cmake)"
  done
  sed -n 's/^[[:space:]]*add_test(NAME \([A-Za-z0-9_]*\).*/test \1/p
          s/^[[:space:]]*bitplot_test(\([A-Za-z0-9_]*\).*/test \1/p' \
    "$src/tests/CMakeLists.txt"
  sed -n 's/^scenario \([a-z0-9-]*\) .*/scenario \1/p' "$src/.ci/scenarios"
} | sort -u > "$tmp/names"
for kind in cmake/ test scenario; do
  grep -q "^$kind " "$tmp/names" || fail "found no $kind names: has the layout changed?"
done

missing=
while read -r kind name; do
  grep -qF "\`$name\`" "$hacking" || grep -qF "\`$name." "$hacking" ||
    missing="$missing $kind $name;"
done < "$tmp/names"
[ -z "$missing" ] || fail "HACKING.md does not name:$missing"
echo "hacking_test: $(wc -l < "$tmp/names") names, each in HACKING.md"
