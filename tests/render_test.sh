#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's recipes for viewing, on images that are not square: plotutils'
# PNG at the image's size is the bitmap itself; scaled up, it is the bitmap
# scaled up; its SVG rasterises at the image's size; its HP-GL keeps the
# image's proportions; and
# plotutils does with images of no size, or of one row, what the README
# says. Every comparison is made by ImageMagick, not by bitplot's decoder.
# Usage: render_test.sh BITPLOT
set -eu
test_name=render_test
. "$(dirname "$0")/script_setup.sh"
bitplot=$1
need plot plotutils
need convert imagemagick
need rsvg-convert librsvg2-bin
here=$(cd "$(dirname "$0")" && pwd)
cd "$tmp"

. "$here/pictures.sh"
for image in $pictures; do
  size=${image#*-}
  width=${size%x*}
  height=${size#*x}
  "$bitplot" "$image.pbm" > "$image.plot" || fail "$image: bitplot failed"

  plot -l -T png --bitmap-size "$size" < "$image.plot" > "$image.png"
  [ "$(differing "$image.pbm" "$image.png")" = 0 ] ||
    fail "$image: the PNG at $size is not the bitmap"

  plot -l -T pnm --bitmap-size "$size" < "$image.plot" | convert - -scale 400% "$image-big.png"
  convert "$image.pbm" -scale 400% "$image-want.png"
  [ "$(differing "$image-want.png" "$image-big.png")" = 0 ] ||
    fail "$image: the PNG scaled up is not the bitmap scaled up"

  # The SVG as the README makes it: a hundredth of an inch a pixel, so the
  # image's proportions, and lines one row (1 / width) thick.
  line=$(awk -v w="$width" 'BEGIN { print 1 / w }')
  xsize=$(awk -v w="$width" 'BEGIN { print w / 100 }')
  ysize=$(awk -v h="$height" 'BEGIN { print h / 100 }')
  plot -l -T svg --page-size "a,xsize=${xsize}in,ysize=${ysize}in" -W "$line" \
    < "$image.plot" > "$image.svg"
  # How close rsvg comes is rsvg's and plotutils' matter (doc/fidelity.sh
  # prints it); the recipe must run and give a picture of the image's size.
  rsvg-convert -w "$width" -h "$height" -b white "$image.svg" -o "$image-svg.png" ||
    fail "$image: the SVG recipe gave no picture"
  [ "$(convert "$image-svg.png" -format %wx%h info:)" = "$size" ] ||
    fail "$image: the rasterised SVG is not $size"
done

# HP-GL as the README makes it for 200 x 100: the plotter's drawing area,
# the input window of its IP command, has the image's proportions.
"$bitplot" shapes-200x100.pbm |
  plot -l -T hpgl --page-size "a,xsize=4in,ysize=2in" -W 0.005 > shapes.hpgl
window=$(grep -o 'IP[0-9]*,[0-9]*,[0-9]*,[0-9]*' shapes.hpgl | head -n 1)
echo "HP-GL: $window"
echo "$window" | awk -F'[P,]' '{ exit !($4 == 2 * $5 && $4 > 0) }' ||
  fail "the HP-GL window $window is not twice as wide as it is high"

# An image with no rows or no columns: plotutils exits 0, says nothing and
# draws a blank picture. One row: it exits 0 and prints its error about a
# singular transformation.
for size in "0 0" "0 5" "5 0"; do
  printf 'P1\n%s\n' "$size" > empty.pbm
  "$bitplot" empty.pbm | plot -l -T png --bitmap-size 50x50 > empty.png 2> empty.err ||
    fail "plotutils failed on a $size image"
  [ ! -s empty.err ] || fail "plotutils printed on a $size image: $(cat empty.err)"
  [ "$(black empty.png)" = 0 ] || fail "plotutils drew on a $size image"
done
printf 'P1\n5 1\n1 1 0 1 1\n' > row.pbm
"$bitplot" row.pbm | plot -l -T png --bitmap-size 50x50 > row.png 2> row.err ||
  fail "plotutils failed on one row"
grep -q 'singular affine transformation' row.err || fail "plotutils said nothing of one row"

echo "render: ok"
