#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs, as root on Debian or a derivative, every package that the
# build, the whole suite and the make targets use, and nothing they do not:
# recommended extras stay out, for some of them are packages this project
# must never have on its machines. make deps and CI both run this list.
#
# What each is for: cmake, make and g++ build; libgtest-dev the suite;
# plotutils the consumer the round trips render with; imagemagick and
# librsvg2-bin the recipe tests; groff-base the manual page check; man-db
# the README's home install; binutils' readelf the runtime check;
# g++-mingw-w64-x86-64 and wine the Windows program; clang and its
# sanitizer runtime make sanitize and make fuzz, and llvm's archiver a
# clang Release build's interprocedural optimisation; libseccomp-dev the
# write-failure test; dpkg-dev, file (which the .deb's making asks),
# lintian, rpm and rpmlint the packages, and debhelper and fakeroot a
# packager's build of them; git and zip the release; diffoscope, faketime
# and locales the comparison of two release builds; g++-s390x-linux-gnu
# and qemu-user the big-endian check; g++-i686-linux-gnu and the i386
# libraries the 32-bit x86 suite; debootstrap the fresh-machine check; the
# arm64, armhf, ppc64el and riscv64 cross compilers, qemu-system and cpio
# the boots of other architectures' kernels; strace the sandbox suite's
# look at a run's calls; libtcmalloc-minimal4 the run under the tcmalloc
# debugging allocator; npm, where no npm is at hand, fetches the musl
# builds' compiler; llvm, whose llvm-strip (llvm-N has only llvm-strip-N)
# strips the static Linux programs of every architecture.
set -eu
packages="cmake make g++ libgtest-dev plotutils imagemagick librsvg2-bin
  groff-base man-db binutils g++-mingw-w64-x86-64 wine clang
  libseccomp-dev dpkg-dev file lintian rpm rpmlint debhelper fakeroot
  git zip diffoscope faketime locales g++-s390x-linux-gnu
  g++-i686-linux-gnu qemu-user debootstrap g++-aarch64-linux-gnu
  g++-arm-linux-gnueabihf g++-powerpc64le-linux-gnu
  g++-riscv64-linux-gnu qemu-system-arm qemu-system-ppc qemu-system-misc
  cpio strace libtcmalloc-minimal4"
i386_packages="libseccomp-dev:i386 libgtest-dev:i386 libstdc++6:i386"

[ "$(id -u)" = 0 ] || { echo "install-deps: run as root: the packages are the system's" >&2; exit 1; }
updated=
native=$(dpkg --print-architecture)
# install PACKAGE...: those not yet installed. A name installed for two
# architectures is ambiguous to dpkg -s, so it is asked for the native one.
install() {
  missing=
  for p in "$@"; do
    dpkg -s "$p" > /dev/null 2>&1 || dpkg -s "$p:$native" > /dev/null 2>&1 ||
      missing="$missing $p"
  done
  [ -n "$missing" ] || return 0
  [ -n "$updated" ] || { apt-get update; updated=1; }
  # shellcheck disable=SC2086 # one word a package
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}
# shellcheck disable=SC2086
install $packages
# The 32-bit x86 libraries install beside the native ones.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  updated=
fi
# shellcheck disable=SC2086
install $i386_packages
# Debian's npm, unless another one (a Node.js distribution's) is installed.
command -v npm > /dev/null || install npm
# llvm, for the llvm-strip that make linux-binary calls; llvm-N ships
# llvm-strip-N alone. Outside the list above, which the Debian 13 and
# testing chroots take for make check, which strips nothing.
install llvm
# The sanitizers' runtime of whichever clang that installed, and the
# archiver of its LTO objects, for a clang Release build.
clang_major=$(clang++ -dumpversion | cut -d. -f1)
install "libclang-rt-$clang_major-dev" "llvm-$clang_major"
