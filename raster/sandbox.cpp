// SPDX-License-Identifier: MIT
// The sandbox: a seccomp filter that leaves the run only reading its own
// input, writing its output and its messages, anonymous memory, and ending,
// by exit or by abort.
#include "tool/raster.h"

#if defined(BITPLOT_SECCOMP)
#include <cerrno>
#include <csignal>
#include <seccomp.h>
#include <sys/mman.h>
#include <unistd.h>

// Adds one rule; a name the host does not have (the 32-bit spellings on a
// 64-bit host) is skipped. Returns false when the rule could not be added.
static bool allow(scmp_filter_ctx filter, const char* name,
                  unsigned int count = 0,
                  scmp_arg_cmp a = {}, scmp_arg_cmp b = {}) {
  int call = seccomp_syscall_resolve_name(name);
  if (call == __NR_SCMP_ERROR)
    return true;
  const scmp_arg_cmp checks[] = {a, b};
  return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, count,
                                checks) == 0;
}

// What the rest of a run calls, found with strace on files, pipes and
// standard input, a 32768 x 32768 image, /dev/full, a closed descriptor, a
// non-blocking pipe, a reader that leaves, a stop and a continue, malformed
// input, memory that runs out and abort().
static bool add_rules(scmp_filter_ctx filter, scmp_datum_t input) {
  const scmp_datum_t self = static_cast<scmp_datum_t>(getpid());
  return
      // The stream goes to standard output, messages to standard error;
      // every other descriptor the shell left open stays untouched.
      allow(filter, "write", 1, SCMP_A0(SCMP_CMP_EQ, 1)) &&
      allow(filter, "write", 1, SCMP_A0(SCMP_CMP_EQ, 2)) &&
      // The C library writes the report of a failed check (a fortified
      // call, a heap check) to standard error in one gathered write.
      allow(filter, "writev", 1, SCMP_A0(SCMP_CMP_EQ, 2)) &&
      // Reading, the seek with which the C library settles a read stream at
      // its close or the exit, and the close itself: the input alone.
      allow(filter, "read", 1, SCMP_A0(SCMP_CMP_EQ, input)) &&
      allow(filter, "lseek", 1, SCMP_A0(SCMP_CMP_EQ, input)) &&
      allow(filter, "_llseek", 1, SCMP_A0(SCMP_CMP_EQ, input)) &&
      allow(filter, "close", 1, SCMP_A0(SCMP_CMP_EQ, input)) &&
      // Memory for the rows: anonymous, never executable, so that no code
      // can be mapped in, from the input file or otherwise. mprotect stays
      // out for the same reason. mmap2 is the 32-bit spelling.
      allow(filter, "mmap", 2,
            SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0),
            SCMP_A3(SCMP_CMP_MASKED_EQ, MAP_ANONYMOUS, MAP_ANONYMOUS)) &&
      allow(filter, "mmap2", 2,
            SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0),
            SCMP_A3(SCMP_CMP_MASKED_EQ, MAP_ANONYMOUS, MAP_ANONYMOUS)) &&
      allow(filter, "munmap") && allow(filter, "brk") &&
      allow(filter, "madvise") &&
      // abort(), from std::terminate or a failed check among others: block
      // the signals, restore SIGABRT's default, then send it to this very
      // thread. Without these it would end in a segmentation fault.
      allow(filter, "rt_sigprocmask") &&
      allow(filter, "rt_sigaction", 1, SCMP_A0(SCMP_CMP_EQ, SIGABRT)) &&
      allow(filter, "getpid") && allow(filter, "gettid") &&
      allow(filter, "tgkill", 2, SCMP_A0(SCMP_CMP_EQ, self),
            SCMP_A2(SCMP_CMP_EQ, SIGABRT)) &&
      allow(filter, "exit_group");
}

void pm_sandbox(FILE* in) {
  // Anything else fails as an ordinary error, with a message.
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr)
    return;
  // A call through another architecture's entry (x86-64's 32-bit int 0x80,
  // say) has numbers that mean other calls; this program never makes one,
  // so it can only be an attack, and it ends the process with SIGSYS.
  if (seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH,
                       SCMP_ACT_KILL_PROCESS) == 0 &&
      add_rules(filter, static_cast<scmp_datum_t>(fileno(in))))
    // A kernel or container that refuses the filter leaves the run as it
    // was: the sandbox is a second wall, not a new way to fail.
    seccomp_load(filter);
  seccomp_release(filter);
}
#else
void pm_sandbox(FILE*) {}
#endif
