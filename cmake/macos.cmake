# SPDX-License-Identifier: MIT
# A macOS build with Zig's C++ compiler (cross/musl-toolchain.sh installs
# it into BITPLOT_ZIG_DIR, as for the musl builds), which brings its own
# macOS headers and links Mach-O programs here: CI compiles the tool for
# macOS, though nothing here can run it. For the toolchain file that sets
# BITPLOT_MACOS_TARGET (Zig's name of the target) and
# CMAKE_SYSTEM_PROCESSOR and includes this one.
set(CMAKE_SYSTEM_NAME Darwin)
set(BITPLOT_ZIG_TARGET ${BITPLOT_MACOS_TARGET})
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
# CMake learns the pointer size, from which GNUInstallDirs picks the
# library directory, by linking with -Wl,-v, which Zig's Mach-O linker
# refuses; macOS has but the one, lib.
set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "object code libraries (lib)")
