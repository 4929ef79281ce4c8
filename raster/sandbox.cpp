// SPDX-License-Identifier: MIT
// The sandbox: a seccomp filter that leaves the run only the system calls
// of reading its open input, writing its output, memory and exiting.
#include "tool/raster.h"

#if defined(BITPLOT_SECCOMP)
#include <cerrno>
#include <seccomp.h>

// What the rest of a run calls, found with strace on files, pipes and
// standard input, a 32768 x 32768 image, /dev/full, a closed descriptor, a
// reader that leaves, malformed input and memory that runs out: reads and
// writes; the seek with which the C library settles a read stream at its
// close or the exit; allocation, huge-page advice included; closing the
// input; the exit. mmap2 and _llseek are the 32-bit spellings; a name the
// host does not have is skipped.
static const char* const allowed[] = {
    "read",  "write",  "lseek",   "_llseek", "brk",        "mmap",
    "mmap2", "munmap", "madvise", "close",   "exit_group",
};

void pm_sandbox() {
  // Anything else fails as an ordinary error, with a message, never as a
  // silent kill.
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr)
    return;
  for (const char* name : allowed) {
    int call = seccomp_syscall_resolve_name(name);
    if (call != __NR_SCMP_ERROR)
      seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
  }
  // A kernel or container that refuses the filter leaves the run as it
  // was: the sandbox is a second wall, not a new way to fail.
  seccomp_load(filter);
  seccomp_release(filter);
}
#else
void pm_sandbox() {}
#endif
