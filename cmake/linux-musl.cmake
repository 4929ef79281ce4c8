# SPDX-License-Identifier: MIT
# A Linux build against musl with the compiler that cross/musl-toolchain.sh
# installs into BITPLOT_ZIG_DIR, for the toolchain file that sets
# BITPLOT_MUSL_TARGET (Zig's name of the target) and BITPLOT_MUSL_MACHINE
# (what uname -m says there, which names the Linux tarball) and includes
# this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${BITPLOT_MUSL_MACHINE})
if(NOT BITPLOT_ZIG_DIR)
  set(BITPLOT_ZIG_DIR "$ENV{BITPLOT_ZIG_DIR}")
endif()
if(NOT EXISTS "${BITPLOT_ZIG_DIR}/bin/c++")
  message(FATAL_ERROR "no musl toolchain in BITPLOT_ZIG_DIR='${BITPLOT_ZIG_DIR}': "
                      "cross/musl-toolchain.sh DIR installs one")
endif()
# The checks' own configures see this file again, not the cache.
set(ENV{BITPLOT_ZIG_DIR} "${BITPLOT_ZIG_DIR}")
set(CMAKE_CXX_COMPILER "${BITPLOT_ZIG_DIR}/bin/c++")
set(CMAKE_CXX_COMPILER_TARGET ${BITPLOT_MUSL_TARGET})
set(CMAKE_C_COMPILER "${BITPLOT_ZIG_DIR}/bin/cc")
set(CMAKE_C_COMPILER_TARGET ${BITPLOT_MUSL_TARGET})
set(CMAKE_AR "${BITPLOT_ZIG_DIR}/bin/ar" CACHE FILEPATH "zig's archiver")
set(CMAKE_RANLIB "${BITPLOT_ZIG_DIR}/bin/ranlib" CACHE FILEPATH "zig's ranlib")
# LLVM's strip reads every architecture's ELF; the host's GNU strip, which
# CMake would take in its absence, only the host's. One tool for all keeps
# the tarballs' bytes the same wherever they are made.
find_program(CMAKE_STRIP llvm-strip)
# Nothing of this machine's glibc world: no libraries, headers or packages
# (its libgtest, its libseccomp) are found; GoogleTest is built from its
# sources with this compiler.
set(CMAKE_FIND_ROOT_PATH "${BITPLOT_ZIG_DIR}/sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
