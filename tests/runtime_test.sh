#!/bin/sh
# SPDX-License-Identifier: MIT
# The tool needs the C library alone when it runs: a C++ runtime library
# would cost every run its relocations, most of a small image's start-up.
# Usage: runtime_test.sh BITPLOT
set -eu
test_name=runtime_test
. "$(dirname "$0")/script_setup.sh"
need readelf binutils
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
[ "$needed" = "libc.so.6 " ] || fail "the program needs more than the C library: $needed"
echo "runtime_test: the program needs $needed alone"
