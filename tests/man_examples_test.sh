#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the commands of the manual page's EXAMPLES (its .nf blocks) as a
# reader would type them, bitplot on the PATH as installed, on made-up
# pictures of the size and name the page gives: scan.pbm, 200 x 100, and
# photo.png, a dark disc on a transparent background. Each block must
# succeed, every file it writes must have content, and a PNG drawn of
# scan.pbm must be scan.pbm pixel for pixel, as the page says.
# Usage: man_examples_test.sh MANUAL_PAGE BITPLOT
set -eu
test_name=man_examples_test
. "$(dirname "$0")/script_setup.sh"
manual=$1
bitplot=$2
case $bitplot in /*) ;; *) bitplot=$PWD/$bitplot ;; esac
need plot plotutils
need convert imagemagick
mkdir "$tmp/bin" "$tmp/blocks" "$tmp/run"
ln -s "$bitplot" "$tmp/bin/bitplot"
export PATH="$tmp/bin:$PATH"

# The blocks of EXAMPLES, one file each, with roff's \- and \e as the
# reader sees them; any other escape would be typed wrong, so it fails.
awk -v dir="$tmp/blocks" '
  /^\.SH / { examples = ($0 == ".SH EXAMPLES"); next }
  examples && /^\.nf/ { n++; file = sprintf("%s/%03d", dir, n); next }
  examples && /^\.fi/ { file = ""; next }
  file != "" { gsub(/\\-/, "-"); gsub(/\\e/, "\\"); print > file }
' "$manual"
[ -n "$(ls "$tmp/blocks")" ] || fail "no EXAMPLES blocks found in $manual"
if grep -n '\\[^ ]' "$tmp"/blocks/*; then
  fail "an EXAMPLES block holds a roff escape the test does not know"
fi

# scan.pbm: 200 x 100, a frame and a diagonal, so that runs of one pixel
# and longer ones both occur.
awk 'BEGIN {
  print "P1\n200 100"
  for (r = 0; r < 100; r++) {
    line = ""
    for (c = 0; c < 200; c++)
      line = line ((r == 0 || r == 99 || c == 0 || c == 199 || c == 2 * r) ? "1" : "0")
    print line
  }
}' > "$tmp/run/scan.pbm"
convert -size 40x40 xc:none -fill gray10 -draw "circle 20,20 20,5" "$tmp/run/photo.png"

count=0
for block in "$tmp"/blocks/*; do
  count=$((count + 1))
  if ! (cd "$tmp/run" && bash -e -o pipefail "$block") > "$tmp/out" 2>&1; then
    cat "$tmp/out"
    fail "this EXAMPLES block failed: $(head -n 1 "$block")"
  fi
  # Every file a command writes (> NAME) has content.
  for written in $(grep -o '> *[^ ]*' "$block" | sed 's/^> *//'); do
    [ -s "$tmp/run/$written" ] || fail "$written is empty or missing after: $(head -n 1 "$block")"
  done
done
[ -e "$tmp/run/scan.png" ] || fail "no EXAMPLES block drew scan.png"
differ=$(differing "$tmp/run/scan.png" "$tmp/run/scan.pbm")
[ "$differ" = 0 ] || fail "scan.png differs from scan.pbm in $differ pixels"
echo "man_examples_test: $count EXAMPLES blocks ran"
