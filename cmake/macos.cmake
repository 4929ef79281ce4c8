# SPDX-License-Identifier: MIT
# A macOS build with Zig's C++ compiler (cross/musl-toolchain.sh installs
# it into BITPLOT_ZIG_DIR, as for the musl builds), which brings its own
# macOS headers and links Mach-O programs here: CI compiles the tool for
# macOS, though nothing here can run it. For the toolchain file that sets
# BITPLOT_MACOS_TARGET (Zig's name of the target) and
# CMAKE_SYSTEM_PROCESSOR and includes this one.
set(CMAKE_SYSTEM_NAME Darwin)
if(NOT BITPLOT_ZIG_DIR)
  set(BITPLOT_ZIG_DIR "$ENV{BITPLOT_ZIG_DIR}")
endif()
if(NOT EXISTS "${BITPLOT_ZIG_DIR}/bin/c++")
  message(FATAL_ERROR "no Zig compiler in BITPLOT_ZIG_DIR='${BITPLOT_ZIG_DIR}': "
                      "cross/musl-toolchain.sh DIR installs one")
endif()
set(ENV{BITPLOT_ZIG_DIR} "${BITPLOT_ZIG_DIR}")
set(CMAKE_CXX_COMPILER "${BITPLOT_ZIG_DIR}/bin/c++")
set(CMAKE_CXX_COMPILER_TARGET ${BITPLOT_MACOS_TARGET})
set(CMAKE_C_COMPILER "${BITPLOT_ZIG_DIR}/bin/cc")
set(CMAKE_C_COMPILER_TARGET ${BITPLOT_MACOS_TARGET})
set(CMAKE_AR "${BITPLOT_ZIG_DIR}/bin/ar" CACHE FILEPATH "zig's archiver")
set(CMAKE_RANLIB "${BITPLOT_ZIG_DIR}/bin/ranlib" CACHE FILEPATH "zig's ranlib")
set(CMAKE_FIND_ROOT_PATH "${BITPLOT_ZIG_DIR}/sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CMake learns the pointer size, from which GNUInstallDirs picks the
# library directory, by linking with -Wl,-v, which Zig's Mach-O linker
# refuses; macOS has but the one, lib.
set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "object code libraries (lib)")
