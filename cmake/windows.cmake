# SPDX-License-Identifier: MIT
# The Windows program's extras, in a build for Windows only: the archive
# for Windows users (target windows_zip, made by make windows-zip and the
# Windows tests) with the program, the licence, a README and the manual
# page as plain text. It needs groff and zip; without them there is no
# such target.
if(NOT WIN32)
  return()
endif()
find_program(GROFF_PROGRAM groff)
find_program(ZIP_PROGRAM zip)
if(NOT GROFF_PROGRAM OR NOT ZIP_PROGRAM)
  return()
endif()
set(windows_zip "${PROJECT_BINARY_DIR}/bitplot-${BITPLOT_VERSION}-windows.zip")
add_custom_command(
  OUTPUT "${windows_zip}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DBINARY_DIR=${PROJECT_BINARY_DIR}" "-DGROFF=${GROFF_PROGRAM}"
          "-DZIP=${ZIP_PROGRAM}" "-DEPOCH=${BITPLOT_EPOCH}"
          "-DARCHIVE=${windows_zip}"
          -P "${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake"
  DEPENDS bitplot "${PROJECT_BINARY_DIR}/bitplot.1" LICENSE
          packaging/README-windows.txt cmake/windows_zip.cmake
  VERBATIM)
add_custom_target(windows_zip DEPENDS "${windows_zip}")
