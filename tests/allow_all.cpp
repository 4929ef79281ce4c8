// SPDX-License-Identifier: MIT
// allow_all COMMAND [ARG...]: runs COMMAND under a seccomp filter that
// allows everything, as a container or a service manager may leave one, so
// that the sandbox test can show it tells the tool's own filter from an
// inherited one.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <seccomp.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: allow_all command [arg ...]\n");
    return 2;
  }
  // Calls through any entry, a foreign one too, are let through.
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  int rc = filter == nullptr ? -1
                             : seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH,
                                                SCMP_ACT_ALLOW);
  if (rc == 0)
    rc = seccomp_load(filter);
  if (rc != 0) {
    std::fprintf(stderr, "allow_all: cannot load the filter\n");
    return 1;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "allow_all: %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
