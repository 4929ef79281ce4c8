#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the commands that the Linux binary's README shows (its indented
# lines that start with ./bitplot or man) as they stand, in a directory
# laid out as its tarball unpacks: the program as ./bitplot, its manual
# page as ./bitplot.1 and the README. Given the unpacked tarball's own
# files, it checks what users get; given a native build's, the same texts.
# Each command must succeed with nothing on standard error, every stream
# it writes must be the one this made-up image gives, and the manual must
# come out as text.
# Usage: linux_readme_test.sh README PROGRAM MANUAL_PAGE
set -eu
test_name=linux_readme_test
. "$(dirname "$0")/script_setup.sh"
readme=$1
program=$2
manual=$3
need man man-db
dir=$tmp/bitplot
mkdir "$dir" "$tmp/home"
cp "$readme" "$dir/README"
cp "$program" "$dir/bitplot"
cp "$manual" "$dir/bitplot.1"

grep -E '^  (\./bitplot|man) ' "$readme" | sed 's/^  //' > "$tmp/commands" || true
[ -s "$tmp/commands" ] || fail "no commands found in $readme"

# image.pbm, 3 x 2: a run of two pixels atop a single one. Its stream: the
# space (0,0)-(2,1), a line (0,1)-(1,1), a point (2,0), each word low byte
# first.
printf 'P1\n3 2\n1 1 0\n0 0 1\n' > "$dir/image.pbm"
printf 's\0\0\0\0\2\0\1\0l\0\0\1\0\1\0\1\0p\2\0\0\0' > "$tmp/image.plot"

count=0
while IFS= read -r command; do
  count=$((count + 1))
  rm -f "$dir/image.plot"
  if ! (cd "$dir" && HOME=$tmp/home sh -c "$command") > "$tmp/out" 2> "$tmp/err"; then
    cat "$tmp/err"
    fail "this README command failed: $command"
  fi
  [ ! -s "$tmp/err" ] || { cat "$tmp/err"; fail "this README command wrote on standard error: $command"; }
  case $command in
  *'> image.plot'*)
    cmp "$dir/image.plot" "$tmp/image.plot" ||
      fail "image.plot is not the image's stream after: $command" ;;
  man\ *)
    grep -q '^EXAMPLES' "$tmp/out" || fail "no manual page shown by: $command" ;;
  *) fail "no check for this README command: $command" ;;
  esac
done < "$tmp/commands"
echo "linux_readme_test: $count README commands ran"
