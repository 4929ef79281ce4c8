// SPDX-License-Identifier: MIT
// Times the sandbox's set-up in-process: 1001 children each load the
// filter once and report how long pm_sandbox took. Prints the median and
// the least, in microseconds, and "none" where the build has no sandbox.
#include "sandbox/sandbox.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double microseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// One child's set-up time, or -1 where the child failed. The child writes
// it to standard output, the one descriptor the filter leaves it.
double one_setup() {
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], 1);
    double start = microseconds();
    pm_sandbox(stdin);
    double took = microseconds() - start;
    _exit(write(1, &took, sizeof took) == sizeof took ? 0 : 1);
  }
  close(fds[1]);
  double took = -1;
  if (child < 0 || read(fds[0], &took, sizeof took) != sizeof took)
    took = -1;
  close(fds[0]);
  int status = 0;
  if (child > 0)
    waitpid(child, &status, 0);
  return took;
}

}  // namespace

int main() {
#if !defined(BITPLOT_SECCOMP)
  std::puts("none");
  return 0;
#else
  static double times[1001];
  const int count = sizeof times / sizeof times[0];
  for (double& t : times) {
    t = one_setup();
    if (t < 0) {
      std::fprintf(stderr, "sandbox_setup: a child failed\n");
      return 1;
    }
  }
  std::sort(times, times + count);
  std::printf("%.1f %.1f\n", times[count / 2], times[0]);
  return 0;
#endif
}
