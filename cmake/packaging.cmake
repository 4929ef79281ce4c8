# SPDX-License-Identifier: MIT
# Decides what the .deb and the RPM hold and how they are described; make
# deb, make rpm and a plain cpack in the build directory all use it.
# The files are installed in three components:
#   tool    the program and its manual page, everywhere;
#   docs    NEWS.md, and LICENSE in BITPLOT_LICENSE_DIR, for a plain
#           install and the RPM;
#   debian  the machine-readable copyright file and the Debian changelog,
#           for the .deb alone (a plain install leaves them out).
# A packager may override BITPLOT_CONTACT (the .deb's maintainer, the RPM's
# packager, and the changelogs' trailers); the RPM names no Packager of
# the project's own. Everything is said through CPack's documented
# variables, with CPack's own RPM template.

# The Debian copyright file in the machine-readable format, its licence
# terms taken from LICENSE.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license)
string(FIND "${license}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${license}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " BITPLOT_LICENSE_TERMS " ${terms}")
configure_file(packaging/copyright.in copyright @ONLY)

install(FILES "${PROJECT_SOURCE_DIR}/NEWS.md"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT docs)
if(NOT BITPLOT_LICENSE_DIR STREQUAL "")
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE"
          DESTINATION "${BITPLOT_LICENSE_DIR}" COMPONENT docs)
endif()
install(FILES "${PROJECT_BINARY_DIR}/copyright"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
if(GZIP_PROGRAM)
  install(FILES "${PROJECT_BINARY_DIR}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT debian EXCLUDE_FROM_ALL)
endif()
# The release's static program (a build with the Linux tarball) is
# static on purpose: one program for every glibc and musl system,
# sandboxed. lintian takes a static PIE for a shared library; its override
# says so, for the .deb alone, and a dynamic build has none to override.
if(TARGET linux_tarball)
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides"
          RENAME bitplot COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bitplot)
set(CPACK_PACKAGE_VERSION "${BITPLOT_PACKAGE_VERSION}")
set(CPACK_PACKAGE_CONTACT "${BITPLOT_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "convert PBM bitmaps to Unix plot(5) streams")
set(bitplot_description
  "bitplot reads one black-and-white PBM bitmap (plain or raw) and writes it
as a plot(5) stream: a space command spanning the image, then one point or
line command for every horizontal run of black pixels. Any plot(5) filter,
such as plotutils' plot, then draws the image.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_RELOCATABLE OFF)
# Directories the packages make are 0755 whatever the umask of whoever runs
# cpack: other users must be able to read the documentation.
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/packaging/cpack_directories.cmake")
# One package per generator, of the components cpack_options picks.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${bitplot_description}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_SUMMARY "Convert PBM bitmaps to Unix plot(5) streams")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${bitplot_description}")
set(CPACK_RPM_PACKAGE_AUTOREQ ON)
# CPack's template always has Group and Vendor: a group from the list
# RPM systems have used, and the project itself rather than CPack's
# default ("Humanity").
set(CPACK_RPM_PACKAGE_GROUP "Applications/Multimedia")
set(CPACK_PACKAGE_VENDOR "bitplot developers")
# The directories of the file system belong to the system's own package;
# this one owns only its documentation and licence directories.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/doc /usr/share/licenses)
# The documentation and the licence where the install puts them: under
# the packages' /usr, or where an absolute directory says.
function(packaged_dir var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "/usr/${dir}" PARENT_SCOPE)
  endif()
endfunction()
packaged_dir(rpm_doc_dir "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_RPM_USER_FILELIST "%doc ${rpm_doc_dir}/NEWS.md")
if(NOT BITPLOT_LICENSE_DIR STREQUAL "")
  packaged_dir(rpm_license_dir "${BITPLOT_LICENSE_DIR}")
  list(APPEND CPACK_RPM_USER_FILELIST "%license ${rpm_license_dir}/LICENSE")
endif()
# The RPM's changelog is the project's own, the Debian changelog's entries
# in RPM's form: "* Fri Dec 18 2026 Name <address> - 1.0.0-1", then the
# entry's lines.
file(STRINGS "${PROJECT_BINARY_DIR}/changelog" debian_lines)
set(rpm_changelog "")
set(entry_lines "")
foreach(line IN LISTS debian_lines)
  if(line MATCHES "^bitplot \\(([^)]+)\\)")
    set(entry_version "${CMAKE_MATCH_1}")
    set(entry_lines "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND entry_lines "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND entry_lines "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.*)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    set(heading "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${entry_version}-1")
    string(APPEND rpm_changelog "${heading}\n${entry_lines}\n")
  endif()
endforeach()
string(STRIP "${rpm_changelog}" rpm_changelog)
file(WRITE "${PROJECT_BINARY_DIR}/rpm-changelog" "${rpm_changelog}\n")
set(CPACK_RPM_CHANGELOG_FILE "${PROJECT_BINARY_DIR}/rpm-changelog")
# The same bytes from every build of the same sources: times from
# SOURCE_DATE_EPOCH, no build host, no build-id links.
set(CPACK_RPM_SPEC_MORE_DEFINE
  "%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")
# The release's static program goes into the RPM as it is in the Linux
# tarball and the .deb: rpmbuild's strip passes (GNU strip, which lays out
# again what LLVM's strip wrote) are left out.
if(TARGET linux_tarball)
  string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n%define __strip true")
endif()
# An RPM's packager is whoever publishes it: named only when given.
if(NOT BITPLOT_CONTACT STREQUAL bitplot_default_contact)
  string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n%define packager ${BITPLOT_CONTACT}")
endif()

# cpack reads this when it runs, by make or by hand: the release's time,
# the components of each package, and the refusal to package a build
# without its sandbox.
configure_file(packaging/cpack_options.cmake.in cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack_options.cmake")
include(CPack)
