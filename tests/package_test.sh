#!/bin/sh
# The Debian package and a staged install hold a working binary and the
# manual page. Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
src=$2
command -v dpkg-deb > /dev/null || { echo "no dpkg-deb: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "package_test: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(ls "$tmp"/bitplot_*_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = bitplot ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
dpkg-deb -f "$deb" Description | grep -q 'plot(5)' || fail "description"
dpkg-deb -x "$deb" "$tmp/root"
[ -f "$tmp/root/usr/share/man/man1/bitplot.1" ] || fail "no manual page in $deb"
"$tmp/root/usr/bin/bitplot" "$src/examples/sun.pbm" > "$tmp/packaged.plot" ||
  fail "the packaged binary failed"
"$build/bitplot" "$src/examples/sun.pbm" > "$tmp/built.plot"
cmp "$tmp/packaged.plot" "$tmp/built.plot" || fail "packaged output differs"

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /opt/bitplot > /dev/null
[ -x "$tmp/stage/opt/bitplot/bin/bitplot" ] || fail "staged install: no binary"
[ -f "$tmp/stage/opt/bitplot/share/man/man1/bitplot.1" ] ||
  fail "staged install: no manual page"
echo "package and staged install: ok"
