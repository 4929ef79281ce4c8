# SPDX-License-Identifier: MIT
# Cross-build for another Linux architecture with Debian's cross compiler
# g++-ARCH-linux-gnu, for the toolchain file that sets BITPLOT_CROSS_ARCH
# and includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${BITPLOT_CROSS_ARCH})
set(CMAKE_CXX_COMPILER ${BITPLOT_CROSS_ARCH}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${BITPLOT_CROSS_ARCH}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
