// SPDX-License-Identifier: MIT
// The sandbox: what it refuses, what it leaves, and that the real binary
// runs inside it.
#include "support.h"
#include "tool/raster.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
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
const char* outcome(bool ok) { return ok ? "ok" : std::strerror(errno); }

TEST(Sandbox, RefusesWhatTheRunDoesNotNeedAndKeepsWhatItDoes) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::string path = dir.write("open.txt", "already open");
  int from_child = -1;
  pid_t child = fork_into_pipe(&from_child);
  ASSERT_GE(child, 0);
  if (child == 0) {
    int opened = open(path.c_str(), O_RDONLY);
    pm_sandbox();
    std::printf("open: %s\n", outcome(open(path.c_str(), O_RDONLY) >= 0));
    std::printf("socket: %s\n", outcome(socket(AF_UNIX, SOCK_STREAM, 0) >= 0));
    char* const argv[] = {const_cast<char*>("true"), nullptr};
    std::printf("execve: %s\n",
                outcome(execve("/bin/true", argv, environ) == 0));
    pid_t grandchild = fork();
    if (grandchild == 0)
      _exit(0);
    std::printf("fork: %s\n", outcome(grandchild > 0));
    size_t size = size_t{64} << 20;
    char* block = static_cast<char*>(std::malloc(size));
    if (block != nullptr)
      std::memset(block, 1, size);
    std::printf("64 MiB: %s\n",
                outcome(block != nullptr && block[size - 1] == 1));
    std::free(block);
    char text[32] = {};
    ssize_t got = read(opened, text, sizeof text - 1);
    std::printf("read: %s\n", got > 0 ? text : std::strerror(errno));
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
                    "64 MiB: ok\n"
                    "read: already open\n");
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
