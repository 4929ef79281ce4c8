// SPDX-License-Identifier: MIT
// Preloaded into a run: BITPLOT_FAIL_ALLOC=N makes the N-th call of
// malloc, calloc or realloc fail as if memory had run out (0 fails none).
// At the exit it writes on standard error, which the sandbox leaves open,
// "shim: N calls", and "shim: unfiltered" when it could open a file, which
// the sandbox forbids.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {

long calls = 0;
long fail_at = -1;

// Whether this call is the one that fails.
bool fails() {
  if (fail_at < 0) {
    const char* n = std::getenv("BITPLOT_FAIL_ALLOC");
    fail_at = n != nullptr ? std::atol(n) : 0;
  }
  if (++calls != fail_at)
    return false;
  errno = ENOMEM;
  return true;
}

__attribute__((destructor)) void report() {
  char line[64];
  int n = std::snprintf(line, sizeof line, "shim: %ld calls\n", calls);
  if (write(2, line, static_cast<size_t>(n)) < 0)
    return;
  int probe = open("/proc/self/status", O_RDONLY);
  if (probe >= 0 && write(2, "shim: unfiltered\n", 17) < 0)
    return;
}

}  // namespace

// Seen by the program whatever the build's visibility (a CFI build's is
// hidden).
#define SHIM_EXPORT __attribute__((visibility("default")))
extern "C" {
SHIM_EXPORT void* malloc(size_t size) { return fails() ? nullptr : __libc_malloc(size); }
SHIM_EXPORT void* calloc(size_t n, size_t size) {
  return fails() ? nullptr : __libc_calloc(n, size);
}
SHIM_EXPORT void* realloc(void* p, size_t size) {
  return fails() ? nullptr : __libc_realloc(p, size);
}
}
