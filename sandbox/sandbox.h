// SPDX-License-Identifier: MIT
// The sandbox, as the tool and the raster layer reach it. Its functions
// report a failure through pm_fail ("prog: sandbox: why") and end the run;
// nothing here calls back into its callers otherwise.
#ifndef BITPLOT_SANDBOX_SANDBOX_H
#define BITPLOT_SANDBOX_SANDBOX_H

#include <cstdio>

#if defined(BITPLOT_SECCOMP)
#include <cerrno>
#endif

// The error of every call the filter refuses: a key service's rejection,
// which none of the calls a run makes returns of itself, so that a failure
// is known for the sandbox's by comparing errno with it. EPERM, the usual
// choice, is also a file's or a pipe's own answer, and musl's mmap turns it
// into ENOMEM. -1, which errno never holds, in a build without the filter.
#if defined(BITPLOT_SECCOMP)
inline constexpr int pm_sandbox_refusal = EKEYREJECTED;
#else
inline constexpr int pm_sandbox_refusal = -1;
#endif

// Once the input is open and standard output's buffer is set, gives up
// every right the run does not need. On Linux it closes every descriptor
// but 0, 1, 2 and in's, and from then on the run may only
// - read (read, readv), seek (lseek, _llseek) and close (close) in;
// - write (write, writev) to standard output and standard error;
// - map anonymous, private memory that is never executable (mmap, mmap2;
//   on s390x, whose mmap the filter cannot check, any memory), unmap it
//   (munmap) and move the heap's end (brk);
// - ask for huge pages (madvise, with MADV_HUGEPAGE alone);
// - wake a futex (futex, with FUTEX_WAKE, private or not), as a preloaded
//   library's checks at the exit do;
// - end, by exiting (exit_group) or by abort(), which sends SIGABRT to the
//   run's own thread alone (rt_sigprocmask, rt_sigaction, for SIGABRT
//   alone, getpid, gettid, tgkill, tkill; the thread id must be the
//   process id).
// Any other call fails with EKEYREJECTED (pm_sandbox_refusal), and a call
// through a foreign system-call entry (x86-64's 32-bit one, or x32) kills
// the process with SIGSYS. Where the kernel cannot confine (no seccomp, an
// emulator) the run goes on unfiltered; where the kernel refuses the filter
// for another reason, the run ends ("prog: sandbox: why"). Builds without
// the sandbox do nothing.
void pm_sandbox(FILE* in);

// Clears the READ_IMPLIES_EXEC personality, with which every readable
// mapping would be executable; before any memory for the image is taken.
// Does nothing in builds without the sandbox.
void pm_plain_personality();

// What --version says of the sandbox: "none" in a build without it.
// Otherwise whether this kernel confines a run, found by loading the
// filter in a child process: "seccomp"; "seccomp, but this kernel cannot
// confine" where a run goes on unfiltered (no seccomp: an emulator, an old
// kernel, or a container that forbids it); "seccomp, but this kernel
// refuses the filter" where a run would end with a sandbox error. A run
// that is confined in a build for a C library that the filter's rules do
// not know (sandbox/seccomp_libc.h) is "seccomp, but the filter does not
// know this C library". A failure to make the child ends the run ("prog:
// sandbox: why").
const char* pm_sandbox_state();

#endif
