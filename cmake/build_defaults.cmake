# SPDX-License-Identifier: MIT
# Decides the build type, the optimisation and the hardening, giving way to
# the caller everywhere. The caller wins:
#   - CMAKE_BUILD_TYPE: a build given no type and no CXXFLAGS is a Release
#     build (-O3); one given CXXFLAGS but no type, or the type None, gets
#     the caller's optimisation alone, as distributions build.
#   - CMAKE_INTERPROCEDURAL_OPTIMIZATION: on in Release builds where the
#     toolchain has it, unless the caller set it either way.
#   - The hardening a program that reads untrusted files should have
#     (_FORTIFY_SOURCE=2, -fstack-protector-strong, -z relro, -z now, PIE)
#     is added to every build but Debug, each part only where the caller's
#     flags or the compiler itself did not already decide it (PIE where
#     the link flags name no form: -static, -static-pie, -pie, -no-pie),
#     and each asked of the toolchain first: Apple's linker, for one, has
#     no -z, and Windows' executable format has no use for the ELF ones.
# A type this file chose gives way when flags arrive later, so that a
# reconfigure with flags compiles as a fresh configure with them does.
if(NOT CMAKE_CONFIGURATION_TYPES)
  if(BITPLOT_CHOSE_BUILD_TYPE AND CMAKE_CXX_FLAGS AND CMAKE_BUILD_TYPE STREQUAL "Release")
    set(CMAKE_BUILD_TYPE "" CACHE STRING
        "Debug, Release, RelWithDebInfo, MinSizeRel or None" FORCE)
    unset(BITPLOT_CHOSE_BUILD_TYPE CACHE)
  elseif(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CXX_FLAGS)
    set(CMAKE_BUILD_TYPE Release CACHE STRING
        "Debug, Release, RelWithDebInfo, MinSizeRel or None" FORCE)
    set(BITPLOT_CHOSE_BUILD_TYPE ON CACHE INTERNAL "the build type is this file's choice")
  endif()
endif()

add_compile_options(-Wall -Wextra)

# Whole-program optimisation lets the scanner inline the writer's commands.
if(NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION
   AND CMAKE_BUILD_TYPE STREQUAL "Release")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES CXX)
  if(ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CXX_COMPILER_AR)
    # clang's LTO objects are archived by llvm-ar alone, which Debian's
    # clang only recommends: said, or the build would quietly go without.
    string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
    message(STATUS "Interprocedural optimisation: none, for clang's needs "
                   "llvm-ar (Debian package llvm-${clang_major})")
  else()
    message(STATUS "Interprocedural optimisation: none, which this toolchain lacks")
  endif()
endif()

# A Windows program carries its link time in its header unless told not to;
# the release's bytes must not depend on when it was built.
include(CheckLinkerFlag)
if(MINGW)
  check_linker_flag(CXX "-Wl,--no-insert-timestamp" HAVE_NO_INSERT_TIMESTAMP)
  if(HAVE_NO_INSERT_TIMESTAMP)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

if(WIN32 OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type_upper)
set(caller_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type_upper}}")
set(caller_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type_upper}}")

# CMake's PIE comes after the caller's link flags and would turn a static
# PIE (-static-pie) or a static program back into a dynamic PIE: where the
# caller's link flags name the program's form, their choice stands, and
# the objects are what the caller's compile flags or the compiler make
# them (gcc and clang on Debian make PIE objects unless told otherwise).
if(NOT caller_link_flags MATCHES "(^| )-(static|static-pie|pie|no-pie)( |$)")
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# Fortified calls need optimisation, and a second definition of the macro
# (from -Wp,-D_FORTIFY_SOURCE=3, or a compiler that defines it itself)
# would be a redefinition.
# The answer depends on the flags, so it is asked again at every
# configure: a cached one would outlive a change of CXXFLAGS.
unset(BITPLOT_ADD_FORTIFY CACHE)
set(CMAKE_REQUIRED_FLAGS "${caller_flags}")
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("
#if !defined(__OPTIMIZE__) || defined(_FORTIFY_SOURCE)
#error fortify is decided already, or cannot work
#endif
int main() {}" BITPLOT_ADD_FORTIFY)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
if(BITPLOT_ADD_FORTIFY)
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()

if(NOT caller_flags MATCHES "-f(no-)?stack-protector")
  check_cxx_compiler_flag(-fstack-protector-strong HAVE_STACK_PROTECTOR)
  if(HAVE_STACK_PROTECTOR)
    add_compile_options(-fstack-protector-strong)
  endif()
endif()

foreach(z relro now)
  if(NOT caller_link_flags MATCHES "-z,?${z}")
    check_linker_flag(CXX "-Wl,-z,${z}" HAVE_Z_${z})
    if(HAVE_Z_${z})
      add_link_options(-Wl,-z,${z})
    endif()
  endif()
endforeach()
