# SPDX-License-Identifier: MIT
# i686 Linux: little-endian, 32-bit. make cross-check runs the build under qemu-user.
set(BITPLOT_CROSS_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
