# SPDX-License-Identifier: MIT
# Zig's C++ compiler, which cross/musl-toolchain.sh installs into
# BITPLOT_ZIG_DIR, for the target BITPLOT_ZIG_TARGET (Zig's name of it),
# with its own headers and libraries alone: the musl and macOS toolchain
# files set the target and include this one.
if(NOT BITPLOT_ZIG_DIR)
  set(BITPLOT_ZIG_DIR "$ENV{BITPLOT_ZIG_DIR}")
endif()
if(NOT EXISTS "${BITPLOT_ZIG_DIR}/bin/c++")
  message(FATAL_ERROR "no Zig compiler in BITPLOT_ZIG_DIR='${BITPLOT_ZIG_DIR}': "
                      "cross/musl-toolchain.sh DIR installs one")
endif()
# The checks' own configures see this file again, not the cache.
set(ENV{BITPLOT_ZIG_DIR} "${BITPLOT_ZIG_DIR}")
set(CMAKE_CXX_COMPILER "${BITPLOT_ZIG_DIR}/bin/c++")
set(CMAKE_CXX_COMPILER_TARGET ${BITPLOT_ZIG_TARGET})
set(CMAKE_C_COMPILER "${BITPLOT_ZIG_DIR}/bin/cc")
set(CMAKE_C_COMPILER_TARGET ${BITPLOT_ZIG_TARGET})
set(CMAKE_AR "${BITPLOT_ZIG_DIR}/bin/ar" CACHE FILEPATH "zig's archiver")
set(CMAKE_RANLIB "${BITPLOT_ZIG_DIR}/bin/ranlib" CACHE FILEPATH "zig's ranlib")
# Nothing of this machine's own libraries, headers or packages (its
# libgtest, its libseccomp) is found; GoogleTest is built from its sources
# with this compiler.
set(CMAKE_FIND_ROOT_PATH "${BITPLOT_ZIG_DIR}/sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
