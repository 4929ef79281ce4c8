// SPDX-License-Identifier: MIT
// The architecture a seccomp filter of this build must see: the kernel's
// AUDIT_ARCH_* of the target the compiler builds for. An architecture not
// listed here has no sandbox; the build asks this header before it turns
// the sandbox on.
#ifndef BITPLOT_SANDBOX_SECCOMP_ARCH_H
#define BITPLOT_SANDBOX_SECCOMP_ARCH_H

#include <cstdint>
#include <linux/audit.h>

#if defined(__x86_64__) && !defined(__ILP32__)
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
inline constexpr std::uint32_t bitplot_audit_arch = AUDIT_ARCH_RISCV64;
#else
#error "no seccomp filter for this architecture: build with -DBITPLOT_SANDBOX=OFF"
#endif

#endif
