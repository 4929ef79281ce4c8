# SPDX-License-Identifier: MIT
# macOS on Apple's arm64 machines, with the compiler of cmake/macos.cmake;
# make macos builds with it.
set(BITPLOT_MACOS_TARGET aarch64-macos)
set(CMAKE_SYSTEM_PROCESSOR arm64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
