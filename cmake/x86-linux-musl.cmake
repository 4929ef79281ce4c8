# SPDX-License-Identifier: MIT
# 32-bit x86 Linux against musl, with the compiler of cmake/linux-musl.cmake.
# uname -m says i686 on the machines it serves: Zig's x86 is the i686.
set(BITPLOT_MUSL_TARGET x86-linux-musl)
set(BITPLOT_MUSL_MACHINE i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
# An x86-64 kernel runs 32-bit x86 programs directly.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
