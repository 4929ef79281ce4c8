# SPDX-License-Identifier: MIT
# The one build of the Windows program: a MinGW-w64 sub-build of these
# sources in <build>/windows, the target windows_build, which make windows,
# make windows-zip, the release, the benchmark and the Windows tests all
# use. It makes bitplot.exe and, where zip is found, the
# archive for Windows users. It is built when asked for, or before the
# Windows tests. Its flags come from its own toolchain: a native build's
# CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS (a packager's -z relro, say) mean
# nothing to MinGW, whose linker refuses some of them.
# Sets BITPLOT_WINDOWS_EXE and BITPLOT_WINDOWS_ZIP (empty without the
# archive); sets nothing without x86_64-w64-mingw32-g++.
if(WIN32)
  return()
endif()
find_program(MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT MINGW_CXX)
  return()
endif()
include(ExternalProject)
find_program(ZIP_PROGRAM zip)
set(windows_dir "${PROJECT_BINARY_DIR}/windows")
set(BITPLOT_WINDOWS_EXE "${windows_dir}/bitplot.exe")
set(windows_targets bitplot)
set(BITPLOT_WINDOWS_ZIP "")
if(ZIP_PROGRAM)
  list(APPEND windows_targets windows_zip)
  set(BITPLOT_WINDOWS_ZIP "${windows_dir}/bitplot-${BITPLOT_VERSION}-windows.zip")
endif()
# Through make's own name the sub-build joins the parallel jobs of this one.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(windows_build_command $(MAKE) ${windows_targets})
else()
  set(windows_build_command "${CMAKE_COMMAND}" --build "${windows_dir}" --target
      ${windows_targets})
endif()
set(own_flags "${CMAKE_COMMAND}" -E env --unset=CFLAGS --unset=CXXFLAGS
    --unset=CPPFLAGS --unset=LDFLAGS)
ExternalProject_Add(windows_build
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${windows_dir}"
  CMAKE_COMMAND ${own_flags} "${CMAKE_COMMAND}"
  CMAKE_ARGS "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake"
             -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  BUILD_COMMAND ${own_flags} ${windows_build_command}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  EXCLUDE_FROM_ALL ON)
