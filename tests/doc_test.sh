#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the shell blocks of the README (fenced blocks marked sh) as a reader
# would type them, so that the README cannot drift from the program. A
# block right after a line "<!-- not run: WHY -->" is left out: it builds
# the project, which CI does with those very lines, or installs into the
# system. A block after "<!-- run in a copy of the sources ... -->" runs at
# the top of a plain copy of the sources, with HOME set to a scratch
# directory, and DESTDIR too where the comment names DESTDIR (the make
# variables of a make above it unset), so that what it installs stays
# there. The others run in a scratch copy of the sources laid out as a
# checkout after make: build/bitplot, and nothing the commands read
# prepared for them; bitplot is the one under test, there and first on
# the PATH, as installed. A block after "<!-- run right after make ... -->"
# runs there with no bitplot on the PATH, as a reader who has run only
# make meets it.
# Usage: doc_test.sh README BITPLOT SOURCE_DIR BUILD_DIR
set -eu
test_name=doc_test
. "$(dirname "$0")/script_setup.sh"
readme=$1
bitplot=$2
src=$3
build=$4
need plot plotutils
need convert imagemagick
need rsvg-convert librsvg2-bin
# The home install's block asks man where the page is.
need man man-db
mkdir "$tmp/bin" "$tmp/fresh" "$tmp/blocks"
ln -s "$bitplot" "$tmp/bin/bitplot"
# Right after make, a bare bitplot is not found, whatever this machine
# has installed.
printf '#!/bin/sh\necho "bitplot: command not found (right after make)" >&2\nexit 127\n' \
  > "$tmp/fresh/bitplot"
chmod +x "$tmp/fresh/bitplot"
export PATH="$tmp/bin:$PATH"

# The blocks, one file each, numbered in the README's order.
awk -v dir="$tmp/blocks" '
  /^<!-- not run/ { skip = 1; next }
  /^<!-- run in a copy of the sources/ { sources = /DESTDIR/ ? ".staged" : ".sources"; next }
  /^<!-- run right after make/ { sources = ".fresh"; next }
  /^```sh$/ {
    if (!skip) { n++; file = sprintf("%s/%03d%s", dir, n, sources) }
    inside = 1; next
  }
  /^```/ { inside = 0; file = ""; skip = 0; sources = ""; next }
  inside && file != "" { print > file }
  !inside && NF > 0 { skip = skip && /^<!--/; if (!/^<!--/) sources = "" }
' "$readme"
[ -n "$(ls "$tmp/blocks")" ] || fail "no shell blocks found in $readme"

# The plain copy: the sources without their builds, this one among them
# wherever it is, or git history.
mkdir "$tmp/sources" "$tmp/home" "$tmp/root"
this_build=./build
case $build in "$src"/*) this_build=./${build#"$src"/} ;; esac
(cd "$src" && tar -cf - --exclude=./.git --exclude='./build*' --exclude="$this_build" .) |
  tar -xf - -C "$tmp/sources"
# A read-only tree (an unpacked source package, a mounted volume) gives a
# read-only copy, in which the commands could not build.
chmod -R u+w "$tmp/sources"
# The checkout after make: another such copy, with the program in build/.
cp -R "$tmp/sources" "$tmp/work"
mkdir "$tmp/work/build"
ln -s "$bitplot" "$tmp/work/build/bitplot"

touch "$tmp/start"
count=0
for block in "$tmp"/blocks/*; do
  count=$((count + 1))
  where=$tmp/work destdir= path=$PATH
  case $block in
  *.staged) where=$tmp/sources destdir=$tmp/root ;;
  *.sources) where=$tmp/sources ;;
  *.fresh) path=$tmp/fresh:${PATH#"$tmp/bin:"} ;;
  esac
  if ! (cd "$where" && unset MAKEFLAGS MFLAGS MAKELEVEL BUILD PREFIX DESTDIR &&
        if [ -n "$destdir" ]; then export DESTDIR="$destdir"; fi &&
        PATH=$path &&
        HOME=$tmp/home bash -e -o pipefail "$block") \
      > "$tmp/out" 2>&1; then
    cat "$tmp/out"
    fail "this README block failed: $(head -n 1 "$block")"
  fi
done
# Nothing written into the sources. Builds write while the test runs: this
# one, wherever it is, and the ones beside it that make names build-*.
written=$(find "$src" \( -path "$build" -o -path "$src/build*" \) -prune -o \
  -newer "$tmp/start" -type f -print)
[ -z "$written" ] || fail "README commands wrote into the sources: $written"
# What the install blocks wrote, they removed again, and the directories
# they made: all under DESTDIR, which was there, and those under HOME.
left=$(find "$tmp/root" "$tmp/home" -type f)
[ -z "$left" ] || fail "README install blocks left files behind: $left"
left=$(find "$tmp/root" -mindepth 1)
for made in stage .local; do
  [ ! -e "$tmp/home/$made" ] || left="$left $tmp/home/$made"
done
[ -z "$left" ] || fail "README install blocks left directories behind: $left"
echo "doc_test: $count README blocks ran"
