# SPDX-License-Identifier: MIT
# Decides the version every artifact shows, from project()'s number and
# BITPLOT_DEVELOPMENT in the top CMakeLists.txt:
#   BITPLOT_VERSION          1.2.0 for a release, 1.2.0-dev before it
#                            (the manual page, --version, file names);
#   BITPLOT_PACKAGE_VERSION  1.2.0, or 1.2.0~dev, which the .deb and the RPM
#                            sort before the release 1.2.0;
#   BITPLOT_VERSION_TEXT     what --version prints: the version, and for a
#                            development build in its own git checkout the
#                            commit's hash in 12 digits, for example
#                            "1.2.0-dev (git 1a2b3c4d5e6f)".
# And BITPLOT_CONTACT, the one maintainer address of the packages and the
# changelog: the project has none of its own, so whoever publishes
# packages sets theirs with -DBITPLOT_CONTACT="Name <address>".
set(bitplot_default_contact "bitplot developers <bitplot@example.org>")
set(BITPLOT_CONTACT "${bitplot_default_contact}" CACHE STRING
    "Maintainer of the .deb, packager of the RPM: Name <address>")

# bitplot_git_dir(VAR): "" unless the sources are the top of their own git
# checkout (real paths compared: a symbolic link on the way counts, sources
# vendored in another repository do not); then the git directory.
# git refuses a checkout that another user owns (a shared or mounted tree)
# unless told it is safe; only this very directory is, and only for the
# read-only questions asked here. BITPLOT_GIT is the command to ask them.
function(bitplot_git_dir var)
  set(${var} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT GIT_FOUND)
    return()
  endif()
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_real)
  set(BITPLOT_GIT "${GIT_EXECUTABLE}" -c "safe.directory=${source_real}" PARENT_SCOPE)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -c "safe.directory=${source_real}" rev-parse --show-toplevel --absolute-git-dir
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE lines OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${lines}")
  list(LENGTH lines count)
  if(NOT count EQUAL 2)
    return()
  endif()
  list(GET lines 0 top)
  list(GET lines 1 git_dir)
  file(REAL_PATH "${top}" top_real)
  if(top_real STREQUAL source_real)
    set(${var} "${git_dir}" PARENT_SCOPE)
  endif()
endfunction()

bitplot_git_dir(BITPLOT_GIT_DIR)

if(BITPLOT_DEVELOPMENT)
  set(BITPLOT_VERSION "${PROJECT_VERSION}-dev")
  set(BITPLOT_PACKAGE_VERSION "${PROJECT_VERSION}~dev")
else()
  set(BITPLOT_VERSION "${PROJECT_VERSION}")
  set(BITPLOT_PACKAGE_VERSION "${PROJECT_VERSION}")
endif()
set(BITPLOT_VERSION_TEXT "${BITPLOT_VERSION}")
if(BITPLOT_DEVELOPMENT AND BITPLOT_GIT_DIR)
  execute_process(
    COMMAND ${BITPLOT_GIT} rev-parse --short=12 HEAD
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit MATCHES "^[0-9a-f]+$")
    set(BITPLOT_VERSION_TEXT "${BITPLOT_VERSION} (git ${commit})")
  endif()
  # A new commit or checkout configures again, so the name stays true.
  if(EXISTS "${BITPLOT_GIT_DIR}/logs/HEAD")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${BITPLOT_GIT_DIR}/logs/HEAD")
  endif()
endif()

# For make dist and make release, which name their files by them.
file(WRITE "${PROJECT_BINARY_DIR}/version" "${BITPLOT_VERSION}\n")
file(WRITE "${PROJECT_BINARY_DIR}/package-version" "${BITPLOT_PACKAGE_VERSION}\n")
