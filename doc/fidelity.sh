#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints how close other programs' drawings of bitplot's streams come to
# the bitmaps, for the README's recipes that are not exact: plotutils' SVG
# rasterised by rsvg-convert, on solid shapes, noise and scattered single
# pixels; the BoundingBox of plotutils' PostScript of a single pixel and
# of the scattered pixels; and the pens of its HP-GL of those and of the
# shapes (lines and single pixels), with the README's -W 0.005.
# These are figures of plotutils and rsvg, not of bitplot: the suite checks
# bitplot's stream and the exact PNG round trip instead.
# Usage: doc/fidelity.sh BITPLOT
set -eu
bitplot=${1:?usage: doc/fidelity.sh BITPLOT}
# A path is taken from where the script was started, not the scratch
# folder it works in; a bare name is looked up on the PATH.
case $bitplot in
*/*) bitplot=$(cd "$(dirname "$bitplot")" && pwd)/$(basename "$bitplot") ;;
esac
for tool in plot convert rsvg-convert; do
  command -v "$tool" > /dev/null || { echo "fidelity: needs $tool (plotutils, imagemagick, librsvg2-bin)" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
. "$here/../tests/pictures.sh"
for image in $pictures; do
  size=${image#*-}
  width=${size%x*}
  height=${size#*x}
  # The README's SVG recipe: the image's proportions, lines one row thick.
  "$bitplot" "$image.pbm" |
    plot -l -T svg --page-size "a,xsize=$(awk -v w="$width" 'BEGIN { print w / 100 }')in,ysize=$(awk -v h="$height" 'BEGIN { print h / 100 }')in" \
      -W "$(awk -v w="$width" 'BEGIN { print 1 / w }')" > "$image.svg"
  rsvg-convert -w "$width" -h "$height" -b white "$image.svg" -o "$image-svg.png"
  convert "$image-svg.png" -threshold 50% "$image-svg.pbm"
  # The count is the answer's first word (ImageMagick 7.1 adds a share).
  off=$(compare -metric AE "$image.pbm" "$image-svg.pbm" null: 2>&1 || true)
  off=${off%% *}
  black=$(convert "$image.pbm" -format '%[fx:round(w*h*(1-mean))]' info:)
  kept=$(convert "$image-svg.pbm" -format '%[fx:round(w*h*(1-mean))]' info:)
  echo "SVG of $image: $off of $((width * height)) pixels differ; $black black, $kept after"
done
printf 'P1\n3 3\n0 0 0\n0 1 0\n0 0 0\n' > pixel.pbm
"$bitplot" pixel.pbm | plot -l -T ps --page-size "a,xsize=3in,ysize=3in" -W 0.333 > pixel.ps
echo "PostScript of a single pixel: $(grep -m 1 '^%%BoundingBox' pixel.ps)"
"$bitplot" dots-200x100.pbm | plot -l -T ps --page-size "a,xsize=2in,ysize=1in" -W 0.005 > dots.ps
echo "PostScript of dots-200x100: $(grep -m 1 '^%%BoundingBox' dots.ps)"
for image in dots-200x100 shapes-200x100; do
  pens=$("$bitplot" "$image.pbm" |
    plot -l -T hpgl --page-size "a,xsize=4in,ysize=2in" -W 0.005 |
    grep -o 'PW[0-9.]*' | sort | uniq -c | awk '{ printf "%s%s %s times", (NR > 1 ? ", " : ""), $2, $1 }')
  echo "HP-GL of $image, pens chosen: $pens"
done
