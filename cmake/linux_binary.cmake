# SPDX-License-Identifier: MIT
# The release's Linux binaries, in a sandboxed build that links
# everything in statically: musl's (cmake/*-linux-musl*.cmake), or
# glibc's where Zig cannot link (cmake/s390x-linux-gnu-static.cmake).
# Target linux_tarball, made by make linux-binary, packs
# bitplot-VERSION-linux-ARCH.tar.gz, ARCH what uname -m says there, with
# the program stripped, the manual page, the licence and a README for
# whoever unpacks it. Any other build has no such target: its program
# needs the C library it was built against.
if(CMAKE_CXX_COMPILER_TARGET MATCHES "-linux-musl")
  set(linux_libc musl)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
  # The sandbox is built for glibc and musl alone.
  set(linux_libc glibc)
endif()
if(NOT linux_libc OR NOT BITPLOT_SANDBOX_BUILT OR NOT CMAKE_STRIP)
  return()
endif()
set(linux_tarball
  "${PROJECT_BINARY_DIR}/bitplot-${BITPLOT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}.tar.gz")
add_custom_command(
  OUTPUT "${linux_tarball}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DBINARY_DIR=${PROJECT_BINARY_DIR}" "-DSTRIP=${CMAKE_STRIP}"
          "-DEPOCH=${BITPLOT_EPOCH}" "-DARCHIVE=${linux_tarball}"
          "-DMACHINE=${CMAKE_SYSTEM_PROCESSOR}" "-DLIBC=${linux_libc}"
          -P "${PROJECT_SOURCE_DIR}/cmake/linux_tarball.cmake"
  DEPENDS bitplot "${PROJECT_BINARY_DIR}/bitplot.1" LICENSE packaging/README-linux.txt
          cmake/linux_tarball.cmake
  VERBATIM)
add_custom_target(linux_tarball DEPENDS "${linux_tarball}")
