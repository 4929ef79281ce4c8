# SPDX-License-Identifier: MIT
# Sourced: draws, with ImageMagick, the pictures on which the recipes are
# tried into the current directory, as NAME.pbm for each NAME in
# $pictures, which is named by its size: solid shapes and noise, 200 x 100
# and 37 x 300, and scattered single pixels.
pictures="shapes-200x100 shapes-37x300 noise-200x100 noise-37x300 dots-200x100"
convert -size 200x100 xc:white -fill black -draw "circle 100,50 100,10" \
  -draw "rectangle 10,10 60,90" -draw "polygon 150,90 190,10 199,90" \
  -threshold 50% shapes-200x100.pbm
convert -size 37x300 xc:white -fill black -draw "circle 18,150 18,135" \
  -draw "rectangle 5,10 30,100" -draw "polygon 0,200 36,290 0,299" \
  -threshold 50% shapes-37x300.pbm
convert -seed 1 -size 200x100 xc: +noise Random -colorspace gray -threshold 50% noise-200x100.pbm
convert -seed 2 -size 37x300 xc: +noise Random -colorspace gray -threshold 50% noise-37x300.pbm
convert -size 200x100 xc:white -fx "i % 7 == 3 && j % 5 == 2 ? 0 : 1" -threshold 50% dots-200x100.pbm
