# SPDX-License-Identifier: MIT
# Removes what make install writes under PREFIX, staged under the
# environment's DESTDIR if one is set, and nothing else, building nothing:
# the program, its manual page, its documentation and its licence, by
# their names, in the directories the build in BUILD_DIR was configured
# with (the defaults when there is none). Then the directories that the
# install made, as cmake/install_record.cmake recorded them, once they are
# empty, and the project's own documentation and licence directories once
# they are empty; a directory that was there before the install stays.
# Run: cmake -DBUILD_DIR=build -DPREFIX=/usr/local -P cmake/uninstall.cmake
cmake_minimum_required(VERSION 3.20)
if("${BUILD_DIR}" STREQUAL "" OR "${PREFIX}" STREQUAL "")
  message(FATAL_ERROR "uninstall: give -DBUILD_DIR=... and -DPREFIX=...")
endif()
set(destdir "$ENV{DESTDIR}")
# The licence's directory as configured, empty where it was left out.
set(CACHED_BITPLOT_LICENSE_DIR "share/licenses/bitplot")
if(EXISTS "${BUILD_DIR}/CMakeCache.txt")
  load_cache("${BUILD_DIR}" READ_WITH_PREFIX CACHED_
             CMAKE_INSTALL_BINDIR CMAKE_INSTALL_MANDIR CMAKE_INSTALL_DOCDIR
             BITPLOT_LICENSE_DIR)
endif()
# GNUInstallDirs caches an empty value where its default holds.
foreach(pair "BINDIR=bin" "MANDIR=share/man" "DOCDIR=share/doc/bitplot")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 default)
  if("${CACHED_CMAKE_INSTALL_${name}}" STREQUAL "")
    set(CACHED_CMAKE_INSTALL_${name} "${default}")
  endif()
endforeach()
# where(VAR DIR): DIR under the prefix, or as it is if absolute, staged.
function(where var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${destdir}${dir}" PARENT_SCOPE)
  else()
    set(${var} "${destdir}${PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
where(bindir "${CACHED_CMAKE_INSTALL_BINDIR}")
where(mandir "${CACHED_CMAKE_INSTALL_MANDIR}/man1")
where(docdir "${CACHED_CMAKE_INSTALL_DOCDIR}")
set(licensedir "")
if(NOT "${CACHED_BITPLOT_LICENSE_DIR}" STREQUAL "")
  where(licensedir "${CACHED_BITPLOT_LICENSE_DIR}")
endif()
foreach(path "${bindir}/bitplot" "${mandir}/bitplot.1.gz" "${mandir}/bitplot.1"
        "${docdir}/NEWS.md" "${licensedir}/LICENSE")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "rm ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()
# rmdir_if_empty(DIR)
function(rmdir_if_empty dir)
  if(IS_DIRECTORY "${dir}")
    file(GLOB left "${dir}/*" "${dir}/.*")
    if(NOT left)
      message(STATUS "rmdir ${dir}")
      file(REMOVE "${dir}")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endfunction()
rmdir_if_empty("${docdir}")
if(NOT licensedir STREQUAL "")
  rmdir_if_empty("${licensedir}")
endif()
string(MD5 key "${destdir}|${PREFIX}")
set(record "${BUILD_DIR}/install-records/${key}")
if(EXISTS "${record}")
  file(STRINGS "${record}" made)
  # Deepest first, so that a parent is empty once its children are gone.
  list(SORT made)
  list(REVERSE made)
  foreach(dir IN LISTS made)
    rmdir_if_empty("${dir}")
  endforeach()
  file(REMOVE "${record}")
endif()
