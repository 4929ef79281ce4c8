# SPDX-License-Identifier: MIT
# macOS on x86-64, with the compiler of cmake/macos.cmake; make macos
# builds with it.
set(BITPLOT_MACOS_TARGET x86_64-macos)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
