#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tool for s390x (big-endian, 64-bit), runs it under qemu-user on
# a generated set of inputs and the example, and checks that every stream,
# message and exit status equals the native build's, and that --version
# says this emulator cannot confine the run. (32-bit x86 has its own
# check: the whole suite, natively, in make check-i386.)
# Usage: cross/check.sh NATIVE_BUILD_DIR
set -euo pipefail
native=${1:?usage: cross/check.sh NATIVE_BUILD_DIR}
native=$(cd "$native" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)

# Debian names qemu after the architecture family, the compilers after the
# target triplet.
arch=s390x
for tool in "$arch-linux-gnu-g++" qemu-s390x; do
  if ! command -v "$tool" > /dev/null; then
    echo "cross-check: $tool not found: install the Debian packages g++-s390x-linux-gnu and qemu-user" >&2
    exit 1
  fi
done

build=$native/cross-$arch
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/$arch-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target bitplot > /dev/null

# qemu-user has no seccomp: the run goes on unfiltered, and says so.
"$src/cross/compare.sh" "$arch" "$native" "sandbox: seccomp, but this kernel cannot confine" \
  "qemu-$arch" -L "/usr/$arch-linux-gnu" "$build/bitplot"
