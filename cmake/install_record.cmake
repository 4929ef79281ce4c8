# SPDX-License-Identifier: MIT
# Run by make install (install(CODE) in CMakeLists.txt) before it writes a
# file: records which of the install's directories are not there yet, for
# this DESTDIR and prefix, so that make uninstall removes those it made
# and never one that was there before. The record lives in the build
# directory, so after make clean an uninstall removes only the files and
# the project's own documentation directory. Expects BITPLOT_RECORD_DIR
# and BITPLOT_INSTALL_DIRS (relative to the prefix, or absolute).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(record "${BITPLOT_RECORD_DIR}/${key}")
set(made "")
if(EXISTS "${record}")
  file(STRINGS "${record}" made)
endif()
foreach(dir IN LISTS BITPLOT_INSTALL_DIRS)
  if(IS_ABSOLUTE "${dir}")
    set(path "$ENV{DESTDIR}${dir}")
  else()
    set(path "${root}/${dir}")
  endif()
  # The directory and each parent that is not there yet: the prefix and
  # DESTDIR themselves too, which the install makes as well.
  while(NOT path STREQUAL "" AND NOT path STREQUAL "/" AND NOT EXISTS "${path}")
    # list(FIND), not IN_LIST: install scripts run under the old policies.
    list(FIND made "${path}" known)
    if(known EQUAL -1)
      list(APPEND made "${path}")
    endif()
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
file(MAKE_DIRECTORY "${BITPLOT_RECORD_DIR}")
list(JOIN made "\n" lines)
file(WRITE "${record}" "${lines}\n")
