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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs"
"$native/make_inputs" "$work/inputs"
cp "$src/examples/sun.pbm" "$work/inputs/"

# Runs a command inside the inputs, leaving out, err and status in $2.
capture() {
  local where=$2
  mkdir -p "$where"
  set +e
  (cd "$work/inputs" && eval "$1") > "$where/out" 2> "$where/err"
  echo $? > "$where/status"
  set -e
}

build=$native/cross-$arch
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/$arch-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target bitplot > /dev/null

start=$(date +%s.%N)
failed=0
count=0
emulated="qemu-s390x -L /usr/$arch-linux-gnu '$build/bitplot'"
for path in "$work"/inputs/*; do
  name=$(basename "$path")
  # The random images as operands; the rest from standard input too.
  ways=("'$name'")
  case $name in raw-* | plain-*) ;; *) ways+=("< '$name'") ;; esac
  for way in "${ways[@]}"; do
    capture "'$native/bitplot' $way" "$work/native"
    capture "$emulated $way" "$work/$arch"
    count=$((count + 1))
    for part in status err out; do
      if ! difference=$(cd "$work" && cmp "native/$part" "$arch/$part" 2>&1); then
        echo "cross-check: $arch: bitplot $way: $difference" >&2
        failed=1
      fi
    done
  done
done
# qemu-user has no seccomp: the run goes on unfiltered, and says so.
version=$(qemu-s390x -L "/usr/$arch-linux-gnu" "$build/bitplot" --version | tail -n 1)
if [ "$version" != "sandbox: seccomp, but this kernel cannot confine" ]; then
  echo "cross-check: $arch: --version says '$version' under qemu-user" >&2
  failed=1
fi
awk -v s="$start" -v e="$(date +%s.%N)" -v n="$count" \
  'BEGIN { printf "cross-check: s390x: %d runs, and as many native, in %.1f s\n", n, e - s }'
exit $failed
