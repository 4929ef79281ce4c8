# SPDX-License-Identifier: MIT
# 32-bit x86 Linux built to run natively on an x86-64 kernel, against
# Debian's i386 libraries installed beside the native ones (multiarch:
# libgtest-dev:i386 for the suite, libseccomp-dev:i386 for its write-failure
# test and allow_all; the sandbox needs no library), so that the sandbox
# and the suite run as a 32-bit program. make check-i386 uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# The kernel runs the programs directly: nothing to emulate.
set(CMAKE_CROSSCOMPILING_EMULATOR "")
