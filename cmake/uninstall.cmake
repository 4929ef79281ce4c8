# SPDX-License-Identifier: MIT
# Removes what an install of the build in BUILD_DIR writes under PREFIX,
# staged under the environment's DESTDIR if one is set, and nothing else:
# the list comes from a fresh install of the same build into a scratch
# directory, so it holds whatever happened since (another install, a
# clean build directory). The project's own documentation directory goes
# too once it is empty; directories shared with other programs stay.
# Run: cmake -DBUILD_DIR=build -DPREFIX=/usr/local -P cmake/uninstall.cmake
cmake_minimum_required(VERSION 3.20)
if("${BUILD_DIR}" STREQUAL "" OR "${PREFIX}" STREQUAL "")
  message(FATAL_ERROR "uninstall: give -DBUILD_DIR=... and -DPREFIX=...")
endif()
set(destdir "$ENV{DESTDIR}")
string(RANDOM LENGTH 12 tag)
get_filename_component(build_dir "${BUILD_DIR}" ABSOLUTE)
set(scratch "${build_dir}/uninstall-${tag}")
file(REMOVE_RECURSE "${scratch}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${scratch}"
          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "uninstall: could not list what an install writes")
endif()
file(GLOB_RECURSE written LIST_DIRECTORIES false RELATIVE "${scratch}" "${scratch}/*")
file(REMOVE_RECURSE "${scratch}")
foreach(path IN LISTS written)
  set(target "${destdir}/${path}")
  if(EXISTS "${target}" OR IS_SYMLINK "${target}")
    message(STATUS "rm ${target}")
    file(REMOVE "${target}")
  endif()
endforeach()
list(FILTER written INCLUDE REGEX "/NEWS\\.md$")
if(written)
  get_filename_component(docdir "${destdir}/${written}" DIRECTORY)
  file(GLOB left "${docdir}/*")
  if(IS_DIRECTORY "${docdir}" AND NOT left)
    message(STATUS "rmdir ${docdir}")
    file(REMOVE_RECURSE "${docdir}")
  endif()
endif()
