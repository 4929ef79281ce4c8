#!/bin/sh
# SPDX-License-Identifier: MIT
# make check ends with the skipped tests and their reasons, read from
# ctest's JUnit file by list_skipped.sh. This runs ctest itself on a
# scratch project of three tests, skipped the two ways the suite skips
# (a shell test's exit 77, a GoogleTest case's SKIPPED line) and one that
# runs, and requires the list to name the two skipped with their reasons.
# Usage: skip_list_test.sh CTEST
set -eu
test_name=skip_list_test
. "$(dirname "$0")/script_setup.sh"
ctest=$1
here=$(cd "$(dirname "$0")" && pwd)
cat > "$tmp/CTestTestfile.cmake" << 'EOF'
add_test(shell_skip sh -c "echo 'no frob (Debian package frob-tools): skipped'; exit 77")
set_tests_properties(shell_skip PROPERTIES SKIP_RETURN_CODE 77)
add_test(case_skip sh -c "printf '[ RUN      ] A.B\\nx.cpp:9: Skipped\\nno <x> & \\047y\\047 (Debian package wine)\\n[  SKIPPED ] A.B (0 ms)\\nmore\\n'")
set_tests_properties(case_skip PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(runs sh -c "echo '[  SKIPPED ] nothing, but this one ran'; exit 0")
EOF
(cd "$tmp" && "$ctest" --output-junit check.xml > ctest.out 2>&1) ||
  { cat "$tmp/ctest.out"; fail "ctest failed on the scratch project"; }
sh "$here/list_skipped.sh" "$tmp/check.xml" > "$tmp/list"
cat > "$tmp/expected" << 'EOF'
Skipped tests, and what would run them:
  shell_skip: no frob (Debian package frob-tools): skipped
  case_skip: no <x> & 'y' (Debian package wine)
EOF
if ! cmp -s "$tmp/expected" "$tmp/list"; then
  diff "$tmp/expected" "$tmp/list" || true
  fail "the list of skipped tests is not as expected"
fi
# A run that skipped nothing lists nothing.
printf 'add_test(runs true)\n' > "$tmp/CTestTestfile.cmake"
(cd "$tmp" && "$ctest" --output-junit check.xml > ctest.out 2>&1) || fail "ctest failed"
[ -z "$(sh "$here/list_skipped.sh" "$tmp/check.xml")" ] || fail "a run with no skip listed one"
echo "skip_list_test: both kinds of skip listed with their reasons"
