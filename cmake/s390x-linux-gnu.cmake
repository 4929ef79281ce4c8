# SPDX-License-Identifier: MIT
# s390x Linux: big-endian, 64-bit. make cross-check runs the build under qemu-user.
set(BITPLOT_CROSS_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
