# SPDX-License-Identifier: MIT
# A Linux build against musl with the compiler that cross/musl-toolchain.sh
# installs into BITPLOT_ZIG_DIR, for the toolchain file that sets
# BITPLOT_MUSL_TARGET (Zig's name of the target) and BITPLOT_MUSL_MACHINE
# (what uname -m says there, which names the Linux tarball) and includes
# this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${BITPLOT_MUSL_MACHINE})
set(BITPLOT_ZIG_TARGET ${BITPLOT_MUSL_TARGET})
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
# LLVM's strip reads every architecture's ELF; the host's GNU strip, which
# CMake would take in its absence, only the host's. One tool for all keeps
# the tarballs' bytes the same wherever they are made.
find_program(CMAKE_STRIP llvm-strip)
