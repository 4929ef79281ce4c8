#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The oldest C library the build supports, glibc 2.31 of Debian 11: a
# minimal Debian 11 made with debootstrap from this machine's package
# archive serves as the sysroot of this machine's compiler (its C++
# headers, the sysroot's C library), and the build's conversions, run
# inside the filter in that Debian 11 as root and as an ordinary user,
# must equal the native build's, with no call refused (strace). The
# release's static binary, given, must convert the same there too, and
# so must the release's .deb, given, installed there with dpkg -i.
# Needs root (debootstrap, chroot).
# Usage: cross/debian11.sh NATIVE_BUILD_DIR [LINUX_BINARY [DEB]]
set -euo pipefail
native=${1:?usage: cross/debian11.sh NATIVE_BUILD_DIR [LINUX_BINARY [DEB]]}
native=$(cd "$native" && pwd)
static=${2:-}
deb=${3:-}
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)
for tool in debootstrap strace; do
  command -v "$tool" > /dev/null ||
    { echo "debian11: $tool not found: install the Debian package $tool" >&2; exit 1; }
done
[ "$(id -u)" = 0 ] || { echo "debian11: run as root: debootstrap and chroot need it" >&2; exit 1; }

root=$(mktemp -d)
# The machine's / must be open to its ordinary user.
chmod 755 "$root"
trap 'rm -rf --one-file-system "$root"' EXIT

# Debian 11 from the first archive this machine's apt reads for its own
# release, in either of apt's formats.
# shellcheck disable=SC1091 # the machine's own
. /etc/os-release
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sources+=("$f")
done
mirror=$(awk -v rel="$VERSION_CODENAME" '
  /^deb / && $3 == rel { print $2; exit }
  /^URIs:/ { uri = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == rel && uri != "") { print uri; exit } }' "${sources[@]}")
[ -n "$mirror" ] || { echo "debian11: no package archive for $VERSION_CODENAME in apt's sources" >&2; exit 1; }
start=$(date +%s)
debootstrap --variant=minbase --include=libc6-dev bullseye "$root" "$mirror" > "$root.log" 2>&1 ||
  { tail -n 20 "$root.log"; rm -f "$root.log"; exit 1; }
rm -f "$root.log"
# The loader's link is absolute, which the linker would follow out of
# the sysroot; relative, it leads to the same file inside it.
for link in "$root"/lib64/*; do
  target=$(readlink "$link") || continue
  case $target in /*) ln -sfn "..$target" "$link" ;; esac
done
echo "debian11: Debian 11 made in $(($(date +%s) - start)) s"

# The compiler's own library directory comes before the sysroot's, and
# its C library is newer: the start files and libraries are the sysroot's.
lib=$root/usr/lib/x86_64-linux-gnu
build=$native/debian11
rm -rf "$build"
env -u LIBRARY_PATH cmake -S "$src" -B "$build" -DCMAKE_SYSROOT="$root" \
  -DCMAKE_EXE_LINKER_FLAGS="-B$lib -L$lib" -DBUILD_TESTING=OFF -DBITPLOT_SANDBOX=ON > /dev/null
env -u LIBRARY_PATH cmake --build "$build" -j "$jobs" --target bitplot > /dev/null
newest=$(objdump -T "$build/bitplot" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -n 1)
echo "debian11: built against glibc $(readlink "$lib/libc.so.6" | sed 's/^libc-\(.*\)[.]so$/\1/'), needs $newest"

# Each program is called bitplot, the name its messages begin with.
declare -A path=([debian11]=/opt/debian11/bitplot [static]=/opt/static/bitplot [deb]=/usr/bin/bitplot)
mkdir -p "$root/opt/debian11" "$root/opt/static"
install -m 755 "$build/bitplot" "$root/opt/debian11/bitplot"
programs=(debian11)
if [ -n "$static" ]; then
  install -m 755 "$static" "$root/opt/static/bitplot"
  programs+=(static)
fi
if [ -n "$deb" ]; then
  cp "$deb" "$root/bitplot.deb"
  chroot "$root" dpkg -i /bitplot.deb > "$root/dpkg.log" 2>&1 ||
    { cat "$root/dpkg.log"; echo "debian11: dpkg -i $(basename "$deb") failed" >&2; exit 1; }
  echo "debian11: $(basename "$deb") installed: $(chroot "$root" dpkg-query -W bitplot)"
  programs+=(deb)
fi
failed=0
for program in "${programs[@]}"; do
  for user in root 65534:65534; do
    inputs=/inputs-$program-${user%%:*}
    "$src/cross/compare.sh" --inputs "$root$inputs" "Debian 11, the $program build as $user" \
      "$native" "sandbox: seccomp" \
      chroot --userspec="$user" "$root" env -C "$inputs" "${path[$program]}" || failed=1
  done
  # The largest input from standard input and the example as an
  # operand: a good run, no call refused.
  # shellcheck disable=SC2012 # the inputs have plain names
  big=$(cd "$root/inputs-$program-root" && ls -S | head -n 1)
  for way in "sun.pbm" "- < $big"; do
    if ! strace -f -qq -o "$root/strace.log" chroot "$root" sh -c \
        "cd /inputs-$program-root && ${path[$program]} $way > /dev/null"; then
      echo "debian11: the $program build: bitplot $way failed" >&2
      failed=1
    fi
    if grep -E '= -1 E(PERM|ACCES) ' "$root/strace.log" >&2; then
      echo "debian11: the $program build: bitplot $way: a call was refused" >&2
      failed=1
    fi
  done
done
exit $failed
