#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the tool for s390x (big-endian) and i686 (32-bit), runs each build
# under qemu-user on a generated set of inputs and the example, and checks
# that every stream, message and exit status equals the native build's.
# Usage: cross/check.sh NATIVE_BUILD_DIR
set -euo pipefail
native=${1:?usage: cross/check.sh NATIVE_BUILD_DIR}
native=$(cd "$native" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)

# Debian names qemu after the architecture family, the compilers after the
# target triplet.
declare -A qemu_of=([s390x]=qemu-s390x [i686]=qemu-i386)
for arch in s390x i686; do
  for tool in "$arch-linux-gnu-g++" "${qemu_of[$arch]}"; do
    if ! command -v "$tool" > /dev/null; then
      echo "cross-check: $tool not found: install the Debian packages g++-s390x-linux-gnu, g++-i686-linux-gnu and qemu-user" >&2
      exit 1
    fi
  done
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

for arch in s390x i686; do
  cmake -S "$src" -B "$native/cross-$arch" \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/$arch-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
  cmake --build "$native/cross-$arch" -j "$jobs" --target bitplot > /dev/null
done

start=$(date +%s.%N)
failed=0
count=0
for arch in s390x i686; do
  build=$native/cross-$arch
  emulated="${qemu_of[$arch]} -L /usr/$arch-linux-gnu '$build/bitplot'"
  count=0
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
  echo "cross-check: $arch: $count runs compared"
done
awk -v s="$start" -v e="$(date +%s.%N)" -v n="$count" \
  'BEGIN { printf "cross-check: %d runs on each of 2 architectures, and as many native, in %.1f s\n", n, e - s }'
exit $failed
