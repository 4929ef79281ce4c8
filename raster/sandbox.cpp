// SPDX-License-Identifier: MIT
// The sandbox: a seccomp filter that leaves the run only reading its own
// input, writing its output and its messages, anonymous memory, and ending,
// by exit or by abort.
#include "raster/report.h"
#include "tool/raster.h"

#if defined(BITPLOT_SECCOMP)
#include <cerrno>
#include <csignal>
#include <cstring>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// s390x's mmap takes a pointer to its arguments, which a filter cannot
// read, and it has no mmap2 to check instead.
#if defined(__s390__) && !defined(__NR_mmap2)
#error "the sandbox cannot check this architecture's mmap: build with -DBITPLOT_SANDBOX=OFF"
#endif

// A filter that cannot be built is a failure of the run, reported in one
// line: for lack of memory, or for a rule this libseccomp refuses.
[[noreturn]] static void setup_failed(int rc) {
  pm_fail("sandbox", rc == -ENOMEM ? "out of memory" : std::strerror(-rc));
}

// Adds one rule for the call numbered call (SCMP_SYS, so that a name this
// libseccomp does not know is a build error, not a rule dropped).
static void allow(scmp_filter_ctx filter, int call, unsigned int count = 0,
                  scmp_arg_cmp a = {}, scmp_arg_cmp b = {}) {
  const scmp_arg_cmp checks[] = {a, b};
  int rc = seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, count, checks);
  if (rc != 0)
    setup_failed(rc);
}

// What the rest of a run calls, found with strace on files, pipes and
// standard input, a 32768 x 32768 image, /dev/full, a closed descriptor, a
// non-blocking pipe, a reader that leaves, a stop and a continue, malformed
// input, memory that runs out and abort(), on x86-64 and on i386. Each rule
// that checks arguments is for a call whose arguments are registers, where
// the filter can see them.
static void add_rules(scmp_filter_ctx filter, scmp_datum_t input) {
  const scmp_datum_t self = static_cast<scmp_datum_t>(getpid());
  // The stream goes to standard output, messages to standard error; every
  // other descriptor the shell left open stays untouched.
  allow(filter, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 1));
  allow(filter, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 2));
  // The C library writes the report of a failed check (a fortified call, a
  // heap check) to standard error in one gathered write.
  allow(filter, SCMP_SYS(writev), 1, SCMP_A0(SCMP_CMP_EQ, 2));
  // Reading, the seek with which the C library settles a read stream at its
  // close or the exit, and the close itself: the input alone.
  allow(filter, SCMP_SYS(read), 1, SCMP_A0(SCMP_CMP_EQ, input));
  allow(filter, SCMP_SYS(lseek), 1, SCMP_A0(SCMP_CMP_EQ, input));
#if defined(__NR__llseek)
  allow(filter, SCMP_SYS(_llseek), 1, SCMP_A0(SCMP_CMP_EQ, input));
#endif
  allow(filter, SCMP_SYS(close), 1, SCMP_A0(SCMP_CMP_EQ, input));
  // Memory for the rows: anonymous, never executable, so that no code can
  // be mapped in, from the input file or otherwise. mprotect stays out for
  // the same reason. Where mmap2 exists (32-bit systems) the C library maps
  // with it, and mmap is the old call whose one argument points to the
  // others: the filter could not check them, so that one has no rule.
  const scmp_arg_cmp not_executable = SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0);
  const scmp_arg_cmp anonymous =
      SCMP_A3(SCMP_CMP_MASKED_EQ, MAP_ANONYMOUS, MAP_ANONYMOUS);
#if defined(__NR_mmap2)
  allow(filter, SCMP_SYS(mmap2), 2, not_executable, anonymous);
#else
  allow(filter, SCMP_SYS(mmap), 2, not_executable, anonymous);
#endif
  allow(filter, SCMP_SYS(munmap));
  allow(filter, SCMP_SYS(brk));
  // The row blocks ask for huge pages.
  allow(filter, SCMP_SYS(madvise));
  // abort(), from std::terminate or a failed check among others: block the
  // signals, restore SIGABRT's default, then send it to this very thread.
  // Without these it would end in a segmentation fault.
  allow(filter, SCMP_SYS(rt_sigprocmask));
  allow(filter, SCMP_SYS(rt_sigaction), 1, SCMP_A0(SCMP_CMP_EQ, SIGABRT));
  allow(filter, SCMP_SYS(getpid));
  allow(filter, SCMP_SYS(gettid));
  allow(filter, SCMP_SYS(tgkill), 2, SCMP_A0(SCMP_CMP_EQ, self),
        SCMP_A2(SCMP_CMP_EQ, SIGABRT));
  allow(filter, SCMP_SYS(exit_group));
}

void pm_sandbox(FILE* in) {
  // Anything else fails as an ordinary error, with a message. Only memory
  // can make seccomp_init fail.
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr)
    setup_failed(-ENOMEM);
  // A call through another architecture's entry (x86-64's 32-bit int 0x80,
  // say) has numbers that mean other calls; this program never makes one,
  // so it can only be an attack, and it ends the process with SIGSYS. The
  // kernel's own error codes come back as they are, so that its refusal
  // can be told from a lack of memory.
  int rc = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH,
                            SCMP_ACT_KILL_PROCESS);
  if (rc == 0)
    rc = seccomp_attr_set(filter, SCMP_FLTATR_API_SYSRAWRC, 1);
  if (rc != 0)
    setup_failed(rc);
  add_rules(filter, static_cast<scmp_datum_t>(fileno(in)));
  // A kernel or container that refuses the filter leaves the run as it
  // was: the sandbox is a second wall, not a new way to fail. Memory that
  // runs out while it is loaded is no refusal.
  rc = seccomp_load(filter);
  if (rc == -ENOMEM)
    setup_failed(rc);
  seccomp_release(filter);
}
#else
void pm_sandbox(FILE*) {}
#endif
