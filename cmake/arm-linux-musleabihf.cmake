# SPDX-License-Identifier: MIT
# 32-bit ARM Linux with hardware floating point (Debian's armhf) against
# musl, with the compiler of cmake/linux-musl.cmake; make boot-check
# boots the build under Debian's armhf kernel.
set(BITPLOT_MUSL_TARGET arm-linux-musleabihf)
set(BITPLOT_MUSL_MACHINE armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
