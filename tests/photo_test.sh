#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's way in for pictures that are not PBM: ImageMagick thresholds
# a PNG into a PBM on the fly, bitplot converts it, plotutils draws it. The
# picture is made here; the drawing must be the thresholded picture, pixel
# for pixel. Usage: photo_test.sh BITPLOT
set -eu
# Whatever the caller had: scratch files in /tmp, the C locale, umask 022.
export TMPDIR=/tmp LC_ALL=C
umask 022
bitplot=$1
command -v convert > /dev/null || { echo "no convert (Debian imagemagick): skipped"; exit 77; }
command -v plot > /dev/null || { echo "no plot (Debian plotutils): skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

fail() {
  echo "photo_test: $*" >&2
  exit 1
}

# A grey disc with a darker ring on a light gradient: something for the
# threshold to decide.
convert -size 80x60 gradient:white-gray80 -fill gray20 -draw "circle 40,30 40,8" \
  -fill gray60 -draw "circle 40,30 40,16" photo.png ||
  fail "convert could not make the picture"

# The recipe, as the README gives it; each stage's status is kept.
{ convert photo.png -threshold 50% pbm:- || echo convert > failed; } |
  { "$bitplot" || echo bitplot >> failed; } |
  { plot -l -T svg > photo.svg || echo plot >> failed; }
[ ! -e failed ] || fail "the pipeline failed in: $(cat failed)"
grep -q '<svg' photo.svg || fail "no SVG drawing"

convert photo.png -threshold 50% pbm:- > photo.pbm
"$bitplot" photo.pbm > photo.plot
plot -l -T pnm --bitmap-size 80x60 < photo.plot > drawn.pnm
differing=$(compare -metric AE photo.pbm drawn.pnm null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the drawing differs from the picture in $differing pixels"
echo "photo pipeline: ok"
