// SPDX-License-Identifier: MIT
// Whether the C library of this build is one whose stdio, allocator and
// abort() the filter's rules were drawn from: glibc 2.28 and later, and
// musl. Another may make calls that the filter refuses: --version and
// configure say so. The build asks this header too.
#ifndef BITPLOT_SANDBOX_SECCOMP_LIBC_H
#define BITPLOT_SANDBOX_SECCOMP_LIBC_H

#include <cstdio>

// musl names itself with no macro: its headers mark the types they have
// defined, FILE among them, with their own __DEFINED_ macros, which no
// other Linux C library has.
#if defined(__GLIBC__)
inline constexpr bool bitplot_known_libc = __GLIBC__ > 2 || __GLIBC_MINOR__ >= 28;
#elif defined(__linux__) && defined(__DEFINED_FILE)
inline constexpr bool bitplot_known_libc = true;
#else
inline constexpr bool bitplot_known_libc = false;
#endif

#endif
