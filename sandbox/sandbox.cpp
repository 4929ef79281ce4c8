// SPDX-License-Identifier: MIT
// The sandbox: a seccomp filter that leaves the run only reading its own
// input, writing its output and its messages, anonymous memory, and ending,
// by exit or by abort. The filter is a fixed BPF program, built at compile
// time (sandbox/seccomp_filter.h); the run closes every descriptor it does
// not use, starts the C library's allocator, then fills in its input
// descriptor and its process id and loads the program, which allocates
// nothing, so that the kernel's answer is the only error.
#include "sandbox/sandbox.h"
#include "raster/report.h"

#if defined(BITPLOT_SECCOMP)
#include "sandbox/seccomp_filter.h"
#include "sandbox/seccomp_libc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The kernel's seccomp call, which not every C library wraps.
long seccomp_call(unsigned int operation, unsigned int flags, void* args) {
  return syscall(__NR_seccomp, operation, flags, args);
}

// The kernel's close_range, which glibc wraps only from 2.34 and musl not
// at all. Kernel headers older than 5.9 do not number it: the run closes
// one descriptor after another, as on a kernel without it.
long close_range_call(unsigned int first, unsigned int last) {
#if defined(__NR_close_range)
  return syscall(__NR_close_range, first, last, 0u);
#else
  (void)first;
  (void)last;
  errno = ENOSYS;
  return -1;
#endif
}

[[noreturn]] void setup_failed(const char* why) { pm_fail("sandbox", why); }

// Loads the filter with the given kill action. Returns 0, or the
// kernel's error.
int load(std::uint32_t kill, int input, pid_t self) {
  seccomp_filter::program p = seccomp_filter::filled(kill, input, self);
  sock_fprog prog = {static_cast<unsigned short>(p.length), p.code};
  return seccomp_call(SECCOMP_SET_MODE_FILTER, 0, &prog) == 0 ? 0 : errno;
}

// How an attempt to load the filter ended: confined; or this kernel
// cannot confine, and the run goes on unfiltered; or the kernel refused
// the filter for the reason why, which ends a run.
enum class outcome { confined, cannot, refused };
struct attempt {
  outcome how;
  const char* why;
};

// Sets no new privileges and loads the filter for input, in this process.
attempt confine(int input) {
  // No new privileges, which an unprivileged filter needs. A kernel that
  // does not know the flag (before 3.5) has no filters either.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    if (errno == EINVAL)
      return {outcome::cannot, nullptr};
    return {outcome::refused, std::strerror(errno)};
  }
  const pid_t self = getpid();
  int error = load(SECCOMP_RET_KILL_PROCESS, input, self);
  if (error == EINVAL) {
    // Before 4.14 a kernel has filters but no kill-process action: the
    // strongest it has ends the thread, which is the whole run here. A
    // kernel that has the action and still refuses the filter may be one
    // built without filters (its action query answers all the same): it
    // cannot be told from one that finds the program wrong, so the run
    // ends rather than go on unfiltered.
    std::uint32_t action = SECCOMP_RET_KILL_PROCESS;
    if (seccomp_call(SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0)
      return {outcome::refused, "the kernel refused the filter"};
    error = load(SECCOMP_RET_KILL_THREAD, input, self);
    if (error == EINVAL)
      return {outcome::cannot, nullptr};
  }
  switch (error) {
  case 0:
    return {outcome::confined, nullptr};
  // No seccomp call (an emulator such as qemu-user or valgrind, a kernel
  // before 3.17), or a container that forbids it: this kernel cannot
  // confine, and the sandbox is a second wall, not a new way to fail.
  case ENOSYS:
  case EPERM:
    return {outcome::cannot, nullptr};
  // The kernel's own limit on the instructions of a process's filters,
  // met when many are inherited, or its memory.
  case ENOMEM:
    return {outcome::refused, "the kernel refused the filter for lack of memory or "
                              "because too many filters are inherited"};
  default:
    return {outcome::refused, std::strerror(error)};
  }
}

// Closes every descriptor above 2 but the input, so that none the shell
// left open can be reached inside the filter, by a mapping that it lets
// through (s390x's mmap) or otherwise. close_range is the one call for
// that; where the kernel lacks it (before 5.9) or a container's filter
// refuses it, each descriptor up to the limit on open ones is closed in
// turn. An emulator's own descriptors (valgrind's, qemu-user's) are its
// to keep: it refuses to close them.
void close_inherited(int input) {
  auto close_from = [](unsigned int first, unsigned int last) {
    if (first > last || close_range_call(first, last) == 0)
      return;
    long limit = sysconf(_SC_OPEN_MAX);
    for (long long fd = first; fd <= last && fd < limit; ++fd)
      close(static_cast<int>(fd));
  };
  if (input > 2) {
    close_from(3, static_cast<unsigned int>(input) - 1);
    close_from(static_cast<unsigned int>(input) + 1, ~0u);
  } else {
    close_from(3, ~0u);
  }
}

// Where the run's one allocation that the filter would refuse is made:
// see pm_sandbox.
void* volatile first_block = nullptr;

}  // namespace

void pm_sandbox(FILE* in) {
  const int input = fileno(in);
  close_inherited(input);
  // The C library's allocator draws the key of its heap checks from
  // getrandom at its first call, which the filter refuses: a run from
  // standard input has allocated nothing yet, so the allocator starts here.
  first_block = std::malloc(1);
  std::free(first_block);
  attempt a = confine(input);
  if (a.how == outcome::refused)
    setup_failed(a.why);
}

const char* pm_sandbox_state() {
  // The filter is tried in a child, which tells through a pipe how it
  // went: this process stays as it was. The child's descriptor 1 is the
  // pipe, for the filter lets it write there.
  int fds[2];
  if (pipe(fds) != 0)
    setup_failed(std::strerror(errno));
  pid_t child = fork();
  if (child < 0)
    setup_failed(std::strerror(errno));
  if (child == 0) {
    if (dup2(fds[1], 1) != 1)
      _exit(1);
    char how = static_cast<char>(confine(0).how);
    _exit(write(1, &how, 1) == 1 ? 0 : 1);
  }
  close(fds[1]);
  char how = -1;
  ssize_t got;
  while ((got = read(fds[0], &how, 1)) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  // Where SIGCHLD is ignored the child is gone already, and that is all.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got != 1)
    setup_failed("the probe of the filter ended without an answer");
  switch (static_cast<outcome>(how)) {
  case outcome::confined:
    return bitplot_known_libc ? "seccomp"
                              : "seccomp, but the filter does not know this C library";
  case outcome::cannot:
    return "seccomp, but this kernel cannot confine";
  default:
    return "seccomp, but this kernel refuses the filter";
  }
}

void pm_plain_personality() {
  // READ_IMPLIES_EXEC, inherited across exec, would make every readable
  // mapping executable, past the filter's check of the protection.
  int persona = personality(0xffffffff);
  if (persona != -1 && (persona & READ_IMPLIES_EXEC) != 0 &&
      personality(static_cast<unsigned long>(persona & ~READ_IMPLIES_EXEC)) == -1)
    pm_fail("sandbox", "cannot clear the READ_IMPLIES_EXEC personality");
}
#else
void pm_sandbox(FILE*) {}

const char* pm_sandbox_state() { return "none"; }

void pm_plain_personality() {}
#endif
