# SPDX-License-Identifier: MIT
# Decides whether the tool runs sandboxed: a seccomp filter, from Linux's
# libseccomp, loaded once the input is open. BITPLOT_SANDBOX may be
#   AUTO (the default): built in where libseccomp is found, with a message
#        saying which was chosen;
#   ON:  required; configure fails without libseccomp, as packages want;
#   OFF: left out.
# The sanitizer and fuzzer builds go without it under AUTO, and so does a
# build whose caller's flags ask for a sanitizer (-fsanitize=): their
# runtimes make system calls of their own (LeakSanitizer traces the
# process at its exit) that the filter would refuse; ON refuses them. So must a coverage build, whose
# counts are written to files at the exit: configure it with OFF.
# Sets BITPLOT_SANDBOX_BUILT, and SECCOMP_INCLUDE_DIR and SECCOMP_LIBRARY
# where libseccomp is found (the write-failure test uses them too).
set(BITPLOT_SANDBOX AUTO CACHE STRING "Build the seccomp sandbox: AUTO, ON or OFF")
set_property(CACHE BITPLOT_SANDBOX PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${BITPLOT_SANDBOX}" sandbox_choice)
if(NOT sandbox_choice MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "BITPLOT_SANDBOX must be AUTO, ON or OFF, not '${BITPLOT_SANDBOX}'")
endif()

# s390x's mmap takes its arguments in memory, where a filter cannot check
# them, and it has no mmap2: no sandbox there.
set(sandbox_platform FALSE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^s390")
  set(sandbox_platform TRUE)
endif()
if(sandbox_platform AND NOT sandbox_choice STREQUAL "OFF")
  find_path(SECCOMP_INCLUDE_DIR seccomp.h)
  find_library(SECCOMP_LIBRARY seccomp)
endif()
string(TOUPPER "${CMAKE_BUILD_TYPE}" sandbox_build_type)
set(sanitized FALSE)
if(BITPLOT_SANITIZE OR BITPLOT_FUZZ OR
   "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${sandbox_build_type}} ${CMAKE_EXE_LINKER_FLAGS}"
   MATCHES "-fsanitize=")
  set(sanitized TRUE)
endif()
set(sandbox_found FALSE)
if(SECCOMP_INCLUDE_DIR AND SECCOMP_LIBRARY)
  set(sandbox_found TRUE)
endif()

set(BITPLOT_SANDBOX_BUILT FALSE)
if(sandbox_choice STREQUAL "ON")
  if(NOT sandbox_platform)
    message(FATAL_ERROR "BITPLOT_SANDBOX=ON: the sandbox is Linux's seccomp, "
                        "but not on s390x; this build is for "
                        "${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}")
  elseif(NOT sandbox_found)
    message(FATAL_ERROR "BITPLOT_SANDBOX=ON: libseccomp not found "
                        "(seccomp.h and libseccomp; on Debian libseccomp-dev)")
  elseif(sanitized)
    message(FATAL_ERROR "BITPLOT_SANDBOX=ON: a sanitizer or fuzzer build "
                        "(-fsanitize=) cannot run inside the filter, which "
                        "refuses its runtime's own system calls")
  endif()
  set(BITPLOT_SANDBOX_BUILT TRUE)
elseif(sandbox_choice STREQUAL "AUTO" AND sandbox_found AND NOT sanitized)
  set(BITPLOT_SANDBOX_BUILT TRUE)
endif()

if(BITPLOT_SANDBOX_BUILT)
  message(STATUS "Sandbox: seccomp (BITPLOT_SANDBOX=${BITPLOT_SANDBOX})")
  target_compile_definitions(bitplot_core PUBLIC BITPLOT_SECCOMP)
  target_include_directories(bitplot_core PRIVATE "${SECCOMP_INCLUDE_DIR}")
  target_link_libraries(bitplot_core PRIVATE "${SECCOMP_LIBRARY}")
else()
  message(STATUS "Sandbox: none (BITPLOT_SANDBOX=${BITPLOT_SANDBOX}; it needs "
                 "Linux other than s390x, libseccomp and no sanitizers or fuzzer)")
endif()
