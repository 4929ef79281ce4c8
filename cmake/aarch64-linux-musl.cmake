# SPDX-License-Identifier: MIT
# arm64 Linux against musl, with the compiler of cmake/linux-musl.cmake;
# make boot-check boots the build under Debian's arm64 kernel.
set(BITPLOT_MUSL_TARGET aarch64-linux-musl)
set(BITPLOT_MUSL_MACHINE aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
