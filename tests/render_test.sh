#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's recipes for viewing, on images that are not square: plotutils'
# PNG at the image's size is the bitmap itself; scaled up, it is the bitmap
# scaled up; its SVG, rasterised, is nearer the bitmap than a blank page;
# its HP-GL, with the README's page, puts the pen on the bitmap's black
# pixels. Every comparison is made by ImageMagick, not by bitplot's decoder,
# and bitplot's stream is written to a file first, so that its status is
# its own. What plotutils itself does with a page or a stream of no size is
# plotutils' matter, and said so where it is checked.
# Usage: render_test.sh BITPLOT README
set -eu
test_name=render_test
. "$(dirname "$0")/script_setup.sh"
bitplot=$1
readme=$2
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
  # image's proportions, and lines one row (1 / width) thick. How close
  # rsvg comes is rsvg's and plotutils' matter (doc/fidelity.sh prints it);
  # but a drawing of the image differs from it in fewer pixels than it has
  # black ones, which a blank page, or one point, does not.
  line=$(awk -v w="$width" 'BEGIN { print 1 / w }')
  xsize=$(awk -v w="$width" 'BEGIN { print w / 100 }')
  ysize=$(awk -v h="$height" 'BEGIN { print h / 100 }')
  plot -l -T svg --page-size "a,xsize=${xsize}in,ysize=${ysize}in" -W "$line" \
    < "$image.plot" > "$image.svg"
  rsvg-convert -w "$width" -h "$height" -b white "$image.svg" -o "$image-svg.png" ||
    fail "$image: the SVG recipe gave no picture"
  convert "$image-svg.png" -threshold 50% "$image-svg.pbm"
  off=$(differing "$image.pbm" "$image-svg.pbm")
  [ "$off" -lt "$(black "$image.pbm")" ] ||
    fail "$image: the rasterised SVG differs from the bitmap in $off pixels, no fewer than its black ones"
done

# HP-GL with the README's page for its 200 x 100 scan. Where the pen is
# down (PD) is the centre of a black pixel of bitplot's stream, in the user
# units that plotutils' SC command sets: mapped back to pixels, those
# places span the bitmap's black box exactly.
page=$(sed -n 's/^build[/]bitplot scan[.]pbm | plot -l -T hpgl --page-size "\([^"]*\)" .*/\1/p' "$readme")
pen=$(sed -n 's/^build[/]bitplot scan[.]pbm | plot -l -T hpgl .* -W \([0-9.]*\) > scan[.]hpgl$/\1/p' "$readme")
{ [ -n "$page" ] && [ -n "$pen" ]; } || fail "no HP-GL recipe for scan.pbm in $readme"
"$bitplot" shapes-200x100.pbm > shapes.plot || fail "shapes-200x100: bitplot failed"
plot -l -T hpgl --page-size "$page" -W "$pen" < shapes.plot > shapes.hpgl
drawn=$(tr ';' '\n' < shapes.hpgl | awk -F, -v w=200 -v h=100 '
  function mark(x, y) {
    if (!n++) { left = right = x; low = high = y }
    if (x < left) left = x; if (x > right) right = x
    if (y < low) low = y; if (y > high) high = y
  }
  /^SC/ { sub(/^SC/, ""); x0 = $1; x1 = $2; y0 = $3; y1 = $4 }
  /^PA[0-9]/ {
    sub(/^PA/, "")
    x = int(($1 - x0) / (x1 - x0) * (w - 1) + 0.5)
    y = int(($2 - y0) / (y1 - y0) * (h - 1) + 0.5)
    if (down) mark(x, y)
  }
  /^PD/ { down = 1; mark(x, y) }
  /^PU/ { down = 0 }
  END { if (n) printf "%dx%d+%d+%d\n", right - left + 1, high - low + 1, left, h - 1 - high }')
want=$(convert shapes-200x100.pbm -negate -trim -format '%wx%h%O' info:)
echo "HP-GL: the pen spans $drawn, the black pixels $want"
[ "$drawn" = "$want" ] || fail "the HP-GL pen spans $drawn, the bitmap's black pixels $want"

# An image with no rows or no columns: bitplot gives its stream, and
# plotutils (its own behaviour, which the README describes) exits 0, says
# nothing and draws a blank picture. One row: plotutils exits 0 and
# prints its error about a singular transformation.
for size in "0 0" "0 5" "5 0"; do
  printf 'P1\n%s\n' "$size" > empty.pbm
  "$bitplot" empty.pbm > empty.plot || fail "bitplot failed on a $size image"
  plot -l -T png --bitmap-size 50x50 < empty.plot > empty.png 2> empty.err ||
    fail "plotutils failed on a $size image"
  [ ! -s empty.err ] || fail "plotutils printed on a $size image: $(cat empty.err)"
  [ "$(black empty.png)" = 0 ] || fail "plotutils drew on a $size image"
done
printf 'P1\n5 1\n1 1 0 1 1\n' > row.pbm
"$bitplot" row.pbm > row.plot || fail "bitplot failed on one row"
plot -l -T png --bitmap-size 50x50 < row.plot > row.png 2> row.err ||
  fail "plotutils failed on one row"
grep -q 'singular affine transformation' row.err || fail "plotutils said nothing of one row"

echo "render: ok"
