# SPDX-License-Identifier: MIT
# The Windows program, in a build for Windows only: its UTF-16 start-up,
# the version resource its Properties page shows, its manifest, and the
# archive for Windows users (target windows_zip, made by make windows-zip
# and the Windows tests) with the program stripped, the licence, a README,
# the Windows manual and the example image. The archive needs zip; without
# it there is no such target.
if(NOT WIN32)
  return()
endif()
target_sources(bitplot PRIVATE tool/windows_start.cpp)
target_sources(bitplot_core PRIVATE raster/operand_hint.cpp)
if(MINGW)
  # The entry is wmain, which gets the command line in UTF-16.
  target_link_options(bitplot PRIVATE -municode)
endif()

enable_language(RC)
set(BITPLOT_RC_VERSION
  "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(BITPLOT_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/bitplot.manifest")
configure_file(packaging/bitplot.rc.in bitplot.rc @ONLY)
target_sources(bitplot PRIVATE "${PROJECT_BINARY_DIR}/bitplot.rc")
set_source_files_properties("${PROJECT_BINARY_DIR}/bitplot.rc" PROPERTIES
  OBJECT_DEPENDS "${BITPLOT_MANIFEST}")

find_program(ZIP_PROGRAM zip)
if(NOT ZIP_PROGRAM OR NOT CMAKE_STRIP)
  return()
endif()
set(windows_zip "${PROJECT_BINARY_DIR}/bitplot-${BITPLOT_VERSION}-windows.zip")
add_custom_command(
  OUTPUT "${windows_zip}"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DBINARY_DIR=${PROJECT_BINARY_DIR}" "-DZIP=${ZIP_PROGRAM}" "-DSTRIP=${CMAKE_STRIP}" "-DEPOCH=${BITPLOT_EPOCH}"
          "-DARCHIVE=${windows_zip}"
          -P "${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake"
  DEPENDS bitplot LICENSE doc/bitplot-windows.txt packaging/README-windows.txt
          examples/sun.pbm cmake/windows_zip.cmake
  VERBATIM)
add_custom_target(windows_zip DEPENDS "${windows_zip}")
