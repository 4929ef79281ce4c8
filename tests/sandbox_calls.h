// SPDX-License-Identifier: MIT
// The calls tried inside the tool's filter, by the sandbox suite on this
// machine and by boot-check's init under other architectures' own
// kernels: what a hijacked decoder would try, and what a run needs.
#ifndef BITPLOT_TESTS_SANDBOX_CALLS_H
#define BITPLOT_TESTS_SANDBOX_CALLS_H

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

#include "sandbox/sandbox.h"

extern char** environ;

struct sandbox_call {
  const char* call;
  std::string outcome;
};

// "ok", "refused by the sandbox", or the error a call ended with.
inline std::string sandbox_outcome(bool ok) {
  return ok                            ? "ok"
         : errno == pm_sandbox_refusal ? "refused by the sandbox"
                                       : std::strerror(errno);
}

// A futex operation on a word of its own. A wait for a value that the word
// does not hold returns at once, allowed or not.
inline long futex_call(int operation) {
  static int word = 0;
  return syscall(SYS_futex, &word, operation, 1, nullptr, nullptr, 0);
}

#if defined(__i386__)
// The old mmap of 32-bit x86: its one argument points to the others. The
// registers where mmap2 has its protection and flags are set to what a
// check of those would let through, as an attack would set them.
inline long old_mmap(unsigned long prot, unsigned long flags, int fd) {
  unsigned long args[6] = {0, 4096, prot, flags, static_cast<unsigned long>(fd), 0};
  return syscall(SYS_mmap, args, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS);
}
#endif

// Makes each call once, in order, in a process that has loaded the filter
// for the input in, and returns how each ended. other_path names a file it
// must not open; writable (open for reading and writing, on a file of at
// least a few bytes) and readable are descriptors the shell left open that
// it must not touch; bystander is a process it must not signal.
inline std::vector<sandbox_call> try_sandbox_calls(FILE* in, const char* other_path,
                                                   int writable, int readable,
                                                   pid_t bystander) {
  const int input = fileno(in);
  char text[32] = {};
  // Each outcome is taken right after its call, errno with it.
  return {
      {"open", sandbox_outcome(open(other_path, O_RDONLY) >= 0)},
      {"socket", sandbox_outcome(socket(AF_UNIX, SOCK_STREAM, 0) >= 0)},
      {"execve", sandbox_outcome([] {
         char* const argv[] = {const_cast<char*>("true"), nullptr};
         return execve("/bin/true", argv, environ) == 0;
       }())},
      {"fork", sandbox_outcome([] {
         pid_t grandchild = fork();
         if (grandchild == 0)
           _exit(0);
         return grandchild > 0;
       }())},
      {"write to another descriptor", sandbox_outcome(write(writable, "x", 1) == 1)},
      {"read another descriptor", sandbox_outcome(read(readable, text, 1) == 1)},
      {"readv of another descriptor", sandbox_outcome([readable, &text] {
         iovec part = {text, 1};
         return readv(readable, &part, 1) == 1;
       }())},
      {"writev to another descriptor", sandbox_outcome([writable] {
         iovec part = {const_cast<char*>("x"), 1};
         return writev(writable, &part, 1) == 1;
       }())},
      {"seek another descriptor", sandbox_outcome(lseek(readable, 0, SEEK_SET) == 0)},
#if defined(__i386__)
      {"_llseek another descriptor", sandbox_outcome([readable] {
         long long offset = 0;
         return syscall(SYS__llseek, readable, 0, 0, &offset, SEEK_SET) == 0;
       }())},
      {"old mmap of executable memory",
       sandbox_outcome(old_mmap(PROT_READ | PROT_WRITE | PROT_EXEC,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1) != -1)},
      {"old mmap of the input",
       sandbox_outcome(old_mmap(PROT_READ | PROT_EXEC, MAP_PRIVATE, input) != -1)},
#endif
      {"close another descriptor", sandbox_outcome(close(readable) == 0)},
      {"executable anonymous memory",
       sandbox_outcome(mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)},
      {"executable mapping of the input",
       sandbox_outcome(mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, input, 0) !=
                       MAP_FAILED)},
      {"readable mapping of the input",
       sandbox_outcome(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, input, 0) != MAP_FAILED)},
      {"readable mapping of another descriptor",
       sandbox_outcome(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, readable, 0) != MAP_FAILED)},
      {"shared writable mapping of a read-write descriptor", sandbox_outcome([writable] {
         void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, writable, 0);
         if (page == MAP_FAILED)
           return false;
         std::memcpy(page, "CHANGED", 7);
         return true;
       }())},
      {"shared anonymous memory",
       sandbox_outcome(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                            -1, 0) != MAP_FAILED)},
      {"mprotect", sandbox_outcome([] {
         void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return page != MAP_FAILED && mprotect(page, 4096, PROT_READ | PROT_EXEC) == 0;
       }())},
      {"a handler for SIGSEGV", sandbox_outcome(signal(SIGSEGV, SIG_IGN) != SIG_ERR)},
      {"a signal other than SIGABRT", sandbox_outcome(raise(SIGURG) == 0)},
      {"a signal to another process", sandbox_outcome(kill(bystander, SIGTERM) == 0)},
      {"SIGABRT to another process",
       sandbox_outcome(syscall(SYS_tgkill, bystander, bystander, SIGABRT) == 0)},
      // The kernel would answer ESRCH, for no such thread is the run's:
      // the filter must refuse it before.
      {"tgkill of another thread of this process",
       sandbox_outcome(syscall(SYS_tgkill, getpid(), bystander, SIGABRT) == 0)},
      {"tkill of another thread", sandbox_outcome(syscall(SYS_tkill, bystander, SIGABRT) == 0)},
      {"tkill of this thread with another signal",
       sandbox_outcome(syscall(SYS_tkill, getpid(), SIGURG) == 0)},
      {"futex wait", sandbox_outcome(futex_call(FUTEX_WAIT) == 0)},
      {"private futex wait", sandbox_outcome(futex_call(FUTEX_WAIT_PRIVATE) == 0)},
      {"futex wake and operation", sandbox_outcome(futex_call(FUTEX_WAKE_OP_PRIVATE) == 0)},
      {"futex wake", sandbox_outcome(futex_call(FUTEX_WAKE) == 0)},
      {"private futex wake", sandbox_outcome(futex_call(FUTEX_WAKE_PRIVATE) == 0)},
      {"64 MiB", sandbox_outcome([] {
         size_t size = size_t{64} << 20;
         char* block = static_cast<char*>(std::malloc(size));
         if (block == nullptr)
           return false;
         std::memset(block, 1, size);
         bool ok = block[size - 1] == 1;
         std::free(block);
         return ok;
       }())},
      {"other advice for memory", sandbox_outcome([] {
         size_t size = size_t{4} << 20;
         void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return block != MAP_FAILED && madvise(block, size, MADV_DONTFORK) == 0;
       }())},
      {"huge pages for memory", sandbox_outcome([] {
         size_t size = size_t{4} << 20;
         void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return block != MAP_FAILED && madvise(block, size, MADV_HUGEPAGE) == 0;
       }())},
      {"read the input", sandbox_outcome(read(input, text, 3) == 3)},
      {"readv of the input", sandbox_outcome([input, &text] {
         iovec parts[2] = {{text, 1}, {text + 1, 2}};
         return readv(input, parts, 2) == 3;
       }())},
      {"seek the input", sandbox_outcome(lseek(input, 0, SEEK_SET) == 0)},
      {"write to standard error", sandbox_outcome(write(2, "", 0) == 0)},
      {"writev to standard output and standard error", sandbox_outcome([] {
         iovec none = {const_cast<char*>(""), 0};
         return writev(1, &none, 1) == 0 && writev(2, &none, 1) == 0;
       }())},
      {"close the input", sandbox_outcome(std::fclose(in) == 0)},
  };
}

#endif
