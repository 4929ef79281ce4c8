# SPDX-License-Identifier: MIT
# Makes the Linux binary's tarball: under bitplot-VERSION-linux-ARCH/, the
# program stripped of its symbols and debugging information, the manual
# page, the licence and the README. Every entry is owned by root, has a
# fixed mode and the release's time, in name order, and gzip stores no
# name or time, so the bytes depend on the sources alone. Run with
# cmake -P and -D for each of SOURCE_DIR, BINARY_DIR, STRIP, EPOCH (the
# release time, seconds since 1970), ARCHIVE, MACHINE (uname -m's name of
# the architecture) and LIBC (the C library linked in), the last two for
# the README. Written aside first: a
# failure leaves no tarball.
get_filename_component(name "${ARCHIVE}" NAME)
string(REGEX REPLACE "[.]tar[.]gz$" "" name "${name}")
set(stage "${BINARY_DIR}/linux-tarball")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}/${name}")
configure_file("${BINARY_DIR}/bitplot.1" "${stage}/${name}/bitplot.1" COPYONLY)
configure_file("${SOURCE_DIR}/LICENSE" "${stage}/${name}/LICENSE" COPYONLY)
configure_file("${SOURCE_DIR}/packaging/README-linux.txt" "${stage}/${name}/README" @ONLY)
execute_process(COMMAND "${STRIP}" --strip-all -o "${stage}/${name}/bitplot" "${BINARY_DIR}/bitplot"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not strip bitplot")
endif()
find_program(TAR tar)
find_program(GZIP gzip)
if(NOT TAR OR NOT GZIP)
  message(FATAL_ERROR "the Linux tarball needs GNU tar and gzip")
endif()
execute_process(
  COMMAND "${TAR}" -c -f "${stage}/${name}.tar" -C "${stage}" --format=gnu --sort=name
          --owner=0 --group=0 --numeric-owner "--mtime=@${EPOCH}"
          --mode=u=rwX,go=rX "${name}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${name}.tar")
endif()
execute_process(COMMAND "${GZIP}" -9n INPUT_FILE "${stage}/${name}.tar"
                OUTPUT_FILE "${stage}/${name}.tar.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not compress ${name}.tar")
endif()
file(RENAME "${stage}/${name}.tar.gz" "${ARCHIVE}")
file(REMOVE_RECURSE "${stage}")
