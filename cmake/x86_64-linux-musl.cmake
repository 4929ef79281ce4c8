# SPDX-License-Identifier: MIT
# x86-64 Linux against musl, with Zig 0.11's C++ compiler (clang, libc++
# and musl, linked statically), which cross/musl-toolchain.sh installs
# into BITPLOT_ZIG_DIR. make check-musl and make linux-binary use it.
set(BITPLOT_MUSL_TARGET x86_64-linux-musl)
set(BITPLOT_MUSL_MACHINE x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
# An x86-64 kernel runs x86-64 musl programs directly.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
