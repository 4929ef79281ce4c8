# SPDX-License-Identifier: MIT
# 64-bit little-endian POWER Linux (Debian's ppc64el) against musl, with
# the compiler of cmake/linux-musl.cmake; make boot-check boots the build
# under Debian's ppc64el kernel.
set(BITPLOT_MUSL_TARGET powerpc64le-linux-musl)
set(BITPLOT_MUSL_MACHINE ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
