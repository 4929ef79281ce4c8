# SPDX-License-Identifier: MIT
# Decides BITPLOT_EPOCH, the one time every artifact of a release carries
# (the manual page's date, file times in the packages and archives), so
# that the same sources give the same bytes. In order:
#   1. SOURCE_DATE_EPOCH from the environment, which a packager may set;
#   2. the last commit's time, when this tree is the top of its own git
#      checkout (BITPLOT_GIT_DIR, from version.cmake: sources vendored
#      inside another repository do not take that repository's time);
#   3. packaging/source-date, written by make dist into the tarball;
#   4. otherwise 0 (1970-01-01), fixed so that a plain copy still builds
#      the same bytes every time, with one message saying so.
set(BITPLOT_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(BITPLOT_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT BITPLOT_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR
      "SOURCE_DATE_EPOCH is not a number of seconds: '${BITPLOT_EPOCH}'")
  endif()
endif()

if(BITPLOT_EPOCH STREQUAL "" AND BITPLOT_GIT_DIR)
  execute_process(
    COMMAND ${BITPLOT_GIT} log -1 --format=%ct
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_time MATCHES "^[0-9]+$")
    set(BITPLOT_EPOCH "${commit_time}")
  endif()
endif()

if(BITPLOT_EPOCH STREQUAL "" AND EXISTS "${PROJECT_SOURCE_DIR}/packaging/source-date")
  file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/source-date" recorded LIMIT_COUNT 1)
  if(recorded MATCHES "^[0-9]+$")
    set(BITPLOT_EPOCH "${recorded}")
  endif()
endif()

if(BITPLOT_EPOCH STREQUAL "")
  set(BITPLOT_EPOCH 0)
  message(STATUS "Release time: no SOURCE_DATE_EPOCH, git commit or "
                 "packaging/source-date; using 0 (1970-01-01)")
endif()

# string(TIMESTAMP) reads the time from here.
set(ENV{SOURCE_DATE_EPOCH} "${BITPLOT_EPOCH}")
string(TIMESTAMP BITPLOT_MANUAL_DATE "%B %Y" UTC)
