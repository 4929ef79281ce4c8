# SPDX-License-Identifier: MIT
# Decides whether the tool runs sandboxed: a seccomp filter, a fixed BPF
# program of the tool's own (sandbox/sandbox.cpp, from the rule table in sandbox/seccomp_filter.h), loaded once the input is
# open. It needs Linux's own headers alone, and an architecture that
# sandbox/seccomp_arch.h names. BITPLOT_SANDBOX may be
#   AUTO (the default): built in where the target allows, with a message
#        saying which was chosen;
#   ON:  required; configure fails where it cannot be, as packages want;
#   OFF: left out.
# The sanitizer and fuzzer builds go without it under AUTO, and so does a
# build whose caller's flags ask for a sanitizer with a runtime
# (-fsanitize=, but for CFI in its default mode, below): their runtimes
# make system calls of their own (LeakSanitizer traces the
# process at its exit) that the filter would refuse; ON refuses them. So
# must a coverage build, whose counts are written to files at the exit:
# configure it with OFF. The filter's rules are drawn from glibc's and
# musl's calls (sandbox/seccomp_libc.h): for another C library it is built
# all the same, and configure and --version say that it does not know that
# one. Sets BITPLOT_SANDBOX_BUILT, and BITPLOT_SANDBOX_KIND to what
# --version says where the kernel confines.
set(BITPLOT_SANDBOX AUTO CACHE STRING "Build the seccomp sandbox: AUTO, ON or OFF")
set_property(CACHE BITPLOT_SANDBOX PROPERTY STRINGS AUTO ON OFF)
string(TOUPPER "${BITPLOT_SANDBOX}" sandbox_choice)
if(NOT sandbox_choice MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "BITPLOT_SANDBOX must be AUTO, ON or OFF, not '${BITPLOT_SANDBOX}'")
endif()

# A sanitizer with no run-time part makes no call of its own and keeps
# the sandbox: clang's control-flow integrity (cfi, cfi-icall, ...) in its
# default mode, within one program (no -fsanitize-cfi-cross-dso, whose
# checks call a runtime) and trapping (no -fno-sanitize-trap, whose
# reports come from UBSan's runtime). Any other -fsanitize= has a runtime.
string(TOUPPER "${CMAKE_BUILD_TYPE}" sandbox_build_type)
set(sanitizer_flags
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${sandbox_build_type}} ${CMAKE_EXE_LINKER_FLAGS}")
set(sanitized FALSE)
string(REGEX MATCHALL "-fsanitize=[^ ]*" sanitizer_choices "${sanitizer_flags}")
foreach(choice IN LISTS sanitizer_choices)
  string(REPLACE "-fsanitize=" "" choice "${choice}")
  string(REPLACE "," ";" choice "${choice}")
  foreach(sanitizer IN LISTS choice)
    if(NOT sanitizer MATCHES "^cfi(-[a-z-]+)?$")
      set(sanitized TRUE)
    endif()
  endforeach()
endforeach()
if(BITPLOT_SANITIZE OR BITPLOT_FUZZ OR (sanitizer_choices AND sanitizer_flags MATCHES
   "-fsanitize-cfi-cross-dso|-fno-sanitize-trap"))
  set(sanitized TRUE)
endif()

# The target's architecture has a filter when the header compiles for it.
set(sandbox_platform FALSE)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT sandbox_choice STREQUAL "OFF")
  include(CheckCXXSourceCompiles)
  unset(BITPLOT_SECCOMP_ARCH CACHE)
  set(CMAKE_REQUIRED_INCLUDES "${PROJECT_SOURCE_DIR}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("
#include \"sandbox/seccomp_arch.h\"
#include <linux/filter.h>
#include <linux/seccomp.h>
int main() { return bitplot_audit_arch == 0; }" BITPLOT_SECCOMP_ARCH)
  unset(CMAKE_REQUIRED_INCLUDES)
  unset(CMAKE_REQUIRED_QUIET)
  set(sandbox_platform ${BITPLOT_SECCOMP_ARCH})
endif()

set(BITPLOT_SANDBOX_BUILT FALSE)
if(sandbox_choice STREQUAL "ON")
  if(NOT sandbox_platform)
    message(FATAL_ERROR "BITPLOT_SANDBOX=ON: the sandbox is Linux's seccomp on "
                        "x86-64, i386, arm64, armhf, ppc64el, s390x or riscv64; this build "
                        "is for ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR}")
  elseif(sanitized)
    message(FATAL_ERROR "BITPLOT_SANDBOX=ON: a sanitizer or fuzzer build "
                        "(-fsanitize=, but for CFI in its default mode) cannot run "
                        "inside the filter, which refuses its runtime's own system calls")
  endif()
  set(BITPLOT_SANDBOX_BUILT TRUE)
elseif(sandbox_choice STREQUAL "AUTO" AND sandbox_platform AND NOT sanitized)
  set(BITPLOT_SANDBOX_BUILT TRUE)
endif()

set(BITPLOT_SANDBOX_KIND none)
if(BITPLOT_SANDBOX_BUILT)
  unset(BITPLOT_SECCOMP_LIBC CACHE)
  set(CMAKE_REQUIRED_INCLUDES "${PROJECT_SOURCE_DIR}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("
#include \"sandbox/seccomp_libc.h\"
static_assert(bitplot_known_libc);
int main() {}" BITPLOT_SECCOMP_LIBC)
  unset(CMAKE_REQUIRED_INCLUDES)
  unset(CMAKE_REQUIRED_QUIET)
  set(BITPLOT_SANDBOX_KIND seccomp)
  set(sandbox_libc "")
  if(NOT BITPLOT_SECCOMP_LIBC)
    set(BITPLOT_SANDBOX_KIND "seccomp, but the filter does not know this C library")
    set(sandbox_libc ", for a C library its filter does not know: glibc 2.28 and later and musl are known")
  endif()
  message(STATUS "Sandbox: seccomp${sandbox_libc} (BITPLOT_SANDBOX=${BITPLOT_SANDBOX})")
  target_compile_definitions(bitplot_core PUBLIC BITPLOT_SECCOMP)
else()
  message(STATUS "Sandbox: none (BITPLOT_SANDBOX=${BITPLOT_SANDBOX}; it needs "
                 "Linux on a listed architecture and no fuzzer or sanitizer with a runtime)")
endif()
