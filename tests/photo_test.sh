#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's way in for pictures that are not PBM: ImageMagick flattens a
# PNG onto white and thresholds it into a PBM on the fly, bitplot converts
# it. The pictures are made here, one of them transparent: the drawing of
# the stream must be the thresholded picture, pixel for pixel; and, which
# is ImageMagick's matter, without the flattening the transparent one is
# all black.
# Usage: photo_test.sh BITPLOT
set -eu
test_name=photo_test
. "$(dirname "$0")/script_setup.sh"
bitplot=$1
need convert imagemagick
need plot plotutils
cd "$tmp"

# A grey disc with a darker ring on a light gradient, and a dark disc on a
# transparent background: something for the threshold to decide.
convert -size 80x60 gradient:white-gray80 -fill gray20 -draw "circle 40,30 40,8" \
  -fill gray60 -draw "circle 40,30 40,16" photo.png ||
  fail "convert could not make the picture"
convert -size 40x40 xc:none -fill gray10 -draw "circle 20,20 20,5" clear.png ||
  fail "convert could not make the transparent picture"

for picture in photo clear; do
  size=$(convert "$picture.png" -format %wx%h info:)
  # The recipe, as the README gives it; each stage's status is kept in a
  # file of its own, and the picture's stage is judged first: bitplot is
  # bound to fail on the empty input that a failed convert leaves it.
  rm -f convert.failed bitplot.failed
  { convert "$picture.png" -background white -flatten -threshold 50% pbm:- ||
      touch convert.failed; } |
    { "$bitplot" > "$picture.plot" 2> bitplot.err || touch bitplot.failed; }
  [ ! -e convert.failed ] || fail "$picture: the test's own stage failed: convert of the picture"
  [ ! -e bitplot.failed ] || fail "$picture: bitplot failed on convert's PBM: $(cat bitplot.err)"
  convert "$picture.png" -background white -flatten -threshold 50% want.pbm ||
    fail "$picture: the test's own stage failed: convert to the wanted PBM"
  plot -l -T pnm --bitmap-size "$size" < "$picture.plot" > drawn.pnm ||
    fail "$picture: plotutils could not draw bitplot's stream"
  differing=$(differing want.pbm drawn.pnm)
  case $differing in
  [0-9]*) ;;
  *) fail "$picture: the test's own stage failed: compare said $differing" ;;
  esac
  [ "$differing" = 0 ] || fail "$picture: the drawing differs from the picture in $differing pixels"
  echo "$picture: $(black want.pbm) black pixels, drawn exactly"
done

# ImageMagick's own behaviour, not bitplot's, checked for the README's
# reason to flatten: without it, every transparent pixel is black.
convert clear.png -threshold 50% unflattened.pbm
[ "$(black unflattened.pbm)" = 1600 ] ||
  fail "unflattened, the transparent picture has $(black unflattened.pbm) black pixels, not all 1600"
echo "photo pipeline: ok"
