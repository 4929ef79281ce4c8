// SPDX-License-Identifier: MIT
// The sandbox: what it refuses, what it leaves, how it ends a run that
// aborts or calls through a foreign entry, and that the real binary runs
// inside it.
#include "support.h"
#include "tool/raster.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Everything a child process wrote to the pipe until it closed.
std::string read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}

// Forks a child whose standard output is a new pipe, and returns what fork
// returned; the parent gets the pipe's read end in *from_child. Nothing of
// the parent's may be left in the buffer for the child to write.
pid_t fork_into_pipe(int* from_child) {
  int fds[2];
  if (pipe(fds) != 0)
    return -1;
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    reset_child_environment();
    dup2(fds[1], 1);
    close(fds[0]);
  } else {
    *from_child = fds[0];
  }
  close(fds[1]);
  return child;
}

// Where the sandbox is not built in (no libseccomp, sanitizers) there is
// nothing to test.
#if defined(BITPLOT_SECCOMP)
#define SKIP_WITHOUT_SANDBOX()
#else
#define SKIP_WITHOUT_SANDBOX()                                               \
  GTEST_SKIP() << "the sandbox is not built in (Linux with Debian "         \
                  "libseccomp-dev, no sanitizers)"
#endif

// "ok" or the error a call ended with.
std::string outcome(bool ok) { return ok ? "ok" : std::strerror(errno); }

// Each call is made inside the filter, in a child whose input is an open
// file and which holds two more descriptors the run must not touch, as a
// shell may leave them: one open for writing, one for reading.
TEST(Sandbox, RefusesWhatTheRunDoesNotNeedAndKeepsWhatItDoes) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::string input_path = dir.write("input.txt", "the input");
  std::string other_path = dir.write("other.txt", "another file");
  std::string written_path = dir.write("written.txt", "");
  int from_child = -1;
  pid_t child = fork_into_pipe(&from_child);
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* in = std::fopen(input_path.c_str(), "rb");
    int input = fileno(in);
    int writable = open(written_path.c_str(), O_WRONLY);
    int readable = open(other_path.c_str(), O_RDONLY);
    pm_sandbox(in);
    char text[32] = {};
    // Each outcome is taken right after its call, errno with it.
    struct {
      const char* call;
      std::string outcome;
    } calls[] = {
        {"open", outcome(open(other_path.c_str(), O_RDONLY) >= 0)},
        {"socket", outcome(socket(AF_UNIX, SOCK_STREAM, 0) >= 0)},
        {"execve", outcome([] {
           char* const argv[] = {const_cast<char*>("true"), nullptr};
           return execve("/bin/true", argv, environ) == 0;
         }())},
        {"fork", outcome([] {
           pid_t grandchild = fork();
           if (grandchild == 0)
             _exit(0);
           return grandchild > 0;
         }())},
        {"write to another descriptor", outcome(write(writable, "x", 1) == 1)},
        {"read another descriptor", outcome(read(readable, text, 1) == 1)},
        {"close another descriptor", outcome(close(readable) == 0)},
        {"executable anonymous memory",
         outcome(mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)},
        {"executable mapping of the input",
         outcome(mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, input, 0) !=
             MAP_FAILED)},
        {"readable mapping of the input",
         outcome(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, input, 0) != MAP_FAILED)},
        {"mprotect", outcome([] {
           void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
           return page != MAP_FAILED &&
                  mprotect(page, 4096, PROT_READ | PROT_EXEC) == 0;
         }())},
        {"a handler for SIGSEGV", outcome(signal(SIGSEGV, SIG_IGN) != SIG_ERR)},
        {"a signal other than SIGABRT", outcome(raise(SIGURG) == 0)},
        {"64 MiB", outcome([] {
           size_t size = size_t{64} << 20;
           char* block = static_cast<char*>(std::malloc(size));
           if (block == nullptr)
             return false;
           std::memset(block, 1, size);
           bool ok = block[size - 1] == 1;
           std::free(block);
           return ok;
         }())},
        {"read the input", outcome(read(input, text, 3) == 3)},
        {"seek the input", outcome(lseek(input, 0, SEEK_SET) == 0)},
        {"write to standard error", outcome(write(2, "", 0) == 0)},
        {"close the input", outcome(std::fclose(in) == 0)},
    };
    for (const auto& c : calls)
      std::printf("%s: %s\n", c.call, c.outcome.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  std::string report = read_all(from_child);
  close(from_child);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(report, "open: Operation not permitted\n"
                    "socket: Operation not permitted\n"
                    "execve: Operation not permitted\n"
                    "fork: Operation not permitted\n"
                    "write to another descriptor: Operation not permitted\n"
                    "read another descriptor: Operation not permitted\n"
                    "close another descriptor: Operation not permitted\n"
                    "executable anonymous memory: Operation not permitted\n"
                    "executable mapping of the input: Operation not permitted\n"
                    "readable mapping of the input: Operation not permitted\n"
                    "mprotect: Operation not permitted\n"
                    "a handler for SIGSEGV: Operation not permitted\n"
                    "a signal other than SIGABRT: Operation not permitted\n"
                    "64 MiB: ok\n"
                    "read the input: ok\n"
                    "seek the input: ok\n"
                    "write to standard error: ok\n"
                    "close the input: ok\n");
  EXPECT_EQ(read_file(written_path), "");
}

#if defined(__GLIBC__)
// What a fortified call does when it finds an overflow.
extern "C" [[noreturn]] void __chk_fail();
#endif

// abort() must end in SIGABRT inside the filter, whatever calls it: the
// signal, not a crash, is what tells a failed check from a fault.
TEST(Sandbox, AbortEndsTheRunWithSigabrt) {
  SKIP_WITHOUT_SANDBOX();
  // What each says on standard error before it aborts must get through.
  struct {
    const char* how;
    void (*fail)();
    const char* says;
  } ways[] = {
      {"abort", [] { std::abort(); }, ""},
      {"std::terminate", [] { std::terminate(); }, "terminate called"},
#if defined(__GLIBC__)
      {"a fortified call's overflow", [] { __chk_fail(); },
       "buffer overflow detected"},
#endif
  };
  for (const auto& way : ways) {
    int from_child = -1;
    pid_t child = fork_into_pipe(&from_child);
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(1, 2);
      pm_sandbox(stdin);
      way.fail();
    }
    std::string said = read_all(from_child);
    close(from_child);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
        << way.how << ": status " << status << ", said: " << said;
    EXPECT_NE(said.find(way.says), std::string::npos) << way.how << ": " << said;
  }
}

#if defined(__x86_64__)
// How a child ended that made getpid through the 32-bit entry of an x86-64
// kernel, inside the filter or not.
int status_of_foreign_getpid(bool sandboxed) {
  pid_t child = fork();
  if (child == 0) {
    if (sandboxed)
      pm_sandbox(stdin);
    long call = 20;  // getpid in the i386 table
    asm volatile("int $0x80" : "+a"(call) : : "memory");
    _exit(call == getpid() ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}
#endif

// A call through the 32-bit entry of an x86-64 kernel has numbers that
// mean other calls: it is never the program's own, and it is killed.
TEST(Sandbox, AForeignSystemCallEntryKillsTheProcess) {
  SKIP_WITHOUT_SANDBOX();
#if !defined(__x86_64__)
  GTEST_SKIP() << "the foreign entry tested is x86-64's int 0x80";
#else
  // Some kernels are built or booted without that entry at all.
  int plain = status_of_foreign_getpid(false);
  if (!WIFEXITED(plain) || WEXITSTATUS(plain) != 0)
    GTEST_SKIP() << "this kernel has no 32-bit system-call entry";
  int status = status_of_foreign_getpid(true);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
#endif
}

// The binary is caught with its standard output a full pipe that nobody
// reads yet: it has written, so it is past the sandbox, and it cannot
// finish.
TEST(Sandbox, TheBinaryRunsInsideIt) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::mt19937 random(12);
  picture noise = random_picture(1000, 1000, 0.5, random);
  std::string image = dir.write("noise.pbm", pbm_raw(noise, 1));
  int from_child = -1;
  pid_t child = fork_into_pipe(&from_child);
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(BITPLOT_PATH, "bitplot", image.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  char first = 0;
  ASSERT_EQ(read(from_child, &first, 1), 1);
  std::string status = read_file("/proc/" + std::to_string(child) + "/status");
  std::string stream = first + read_all(from_child);
  close(from_child);
  int exit_status = 0;
  ASSERT_EQ(waitpid(child, &exit_status, 0), child);
  EXPECT_NE(status.find("\nSeccomp:\t2\n"), std::string::npos) << status;
  EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0);
  EXPECT_TRUE(stream ==
              space_bytes(0, 0, 999, 999) + runs_pixel_by_pixel(noise))
      << stream.size() << " bytes";
}

} // namespace
