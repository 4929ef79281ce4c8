# SPDX-License-Identifier: MIT
# Sourced by the shell tests after they set test_name: the environment they
# run in, whatever the caller had (the C locale, umask 022; scratch files
# in the caller's TMPDIR, else /tmp), a scratch directory $tmp removed at the exit, and helpers.
export TMPDIR="${TMPDIR:-/tmp}" LC_ALL=C
umask 022
tmp=$(mktemp -d)
# What a test made read-only must still go.
trap 'chmod -R u+w "$tmp" 2> /dev/null; rm -rf "$tmp"' EXIT

# need PROGRAM PACKAGE: skips the test (status 77) when PROGRAM is missing,
# naming the Debian package that brings it.
need() {
  command -v "$1" > /dev/null || { echo "no $1 (Debian package $2): skipped"; exit 77; }
}

# fail MESSAGE: ends the test as failed.
fail() {
  echo "$test_name: $*" >&2
  exit 1
}

# black PICTURE: how many of its pixels are black (ImageMagick).
black() {
  convert "$1" -format '%[fx:round(w*h*(1-mean))]' info:
}

# differing A B: how many pixels of the two pictures differ, as a number.
# compare -metric AE gives the count first, alone in ImageMagick 6 ("0"),
# with the share of the picture after it in 7.1 ("0 (0)"). Where compare
# gave no count (it could not compare), its whole message.
differing() {
  answer=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  case ${answer%% *} in
  [0-9]*) echo "${answer%% *}" | awk '{ print $1 + 0 }' ;;
  *) echo "$answer" ;;
  esac
}
