# SPDX-License-Identifier: MIT
# s390x Linux, linked statically against glibc with Debian's cross
# compiler: Zig's linker has no s390x, so the release's s390x program is
# this one. Debian's s390x glibc has no start file for a static PIE, so
# it is a plain static program.
include(${CMAKE_CURRENT_LIST_DIR}/s390x-linux-gnu.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
