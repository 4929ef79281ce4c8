// SPDX-License-Identifier: MIT
// Whether the C library of this build is one whose stdio, allocator and
// abort() the filter's rules were drawn from: glibc 2.28 and later, and
// musl. Another may make calls that the filter refuses: --version and
// configure say so. The build asks this header too.
#ifndef BITPLOT_SANDBOX_SECCOMP_LIBC_H
#define BITPLOT_SANDBOX_SECCOMP_LIBC_H

#include <cstdio>

// uClibc defines glibc's macros as well, so it is ruled out first. musl
// names itself with no macro: it is the Linux C library that defines none
// of the others' and whose headers mark the types they have defined, FILE
// among them, with their own __DEFINED_ macros.
#if defined(__UCLIBC__)
inline constexpr bool bitplot_known_libc = false;
#elif defined(__GLIBC__)
inline constexpr bool bitplot_known_libc = __GLIBC__ > 2 || __GLIBC_MINOR__ >= 28;
#elif defined(__linux__) && defined(__DEFINED_FILE) && !defined(__BIONIC__) &&           \
    !defined(__dietlibc__) && !defined(__KLIBC__) && !defined(__NEWLIB__) &&               \
    !defined(__LLVM_LIBC__)
inline constexpr bool bitplot_known_libc = true;
#else
inline constexpr bool bitplot_known_libc = false;
#endif

#endif
