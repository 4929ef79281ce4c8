#!/bin/sh
# SPDX-License-Identifier: MIT
# The tool needs the C library alone when it runs: a C++ runtime library
# would cost every run its relocations, most of a small image's start-up.
# The C library is glibc's libc.so.6 or musl's libc.so (Alpine's
# libc.musl-ARCH.so.1); a static program needs none.
# Usage: runtime_test.sh BITPLOT
set -eu
test_name=runtime_test
. "$(dirname "$0")/script_setup.sh"
need readelf binutils
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
needed=${needed% }
case $needed in
"") echo "runtime_test: the program is static: it needs no library" ;;
libc.so.6 | libc.so | libc.musl-*.so.1) echo "runtime_test: the program needs $needed alone" ;;
*) fail "the program needs more than the C library: $needed" ;;
esac
