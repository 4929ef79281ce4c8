# SPDX-License-Identifier: MIT
# 64-bit RISC-V Linux against musl, with the compiler of
# cmake/linux-musl.cmake; make boot-check boots the build under Debian's
# riscv64 kernel.
set(BITPLOT_MUSL_TARGET riscv64-linux-musl)
set(BITPLOT_MUSL_MACHINE riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
