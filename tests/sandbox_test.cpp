// SPDX-License-Identifier: MIT
// The sandbox: what it refuses, what it leaves, how it ends a run that
// aborts or calls through a foreign entry, and that the real binary runs
// inside it.
#include "sandbox/sandbox.h"
#include "sandbox_calls.h"
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <random>
#include <sstream>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(BITPLOT_SECCOMP)
#include "filter_check.h"
#endif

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

// What a child wrote to the pipe until it closed it, and how it ended: its
// wait status, or -1 when it could not be waited for.
struct ending {
  std::string said;
  int status;
};

ending wait_for(pid_t child, int from_child) {
  ending end{read_all(from_child), -1};
  close(from_child);
  if (waitpid(child, &end.status, 0) != child)
    end.status = -1;
  return end;
}

// Where the sandbox is not built in (a sanitizer build, one configured
// without it, a target that has none) there is nothing to test.
#if defined(BITPLOT_SECCOMP)
#define SKIP_WITHOUT_SANDBOX()
#else
#define SKIP_WITHOUT_SANDBOX()                                               \
  GTEST_SKIP() << "the sandbox is not built in (a sanitizer build, "        \
                  "-DBITPLOT_SANDBOX=OFF or a target without it)"
#endif

// The program the build made, run by an interpreter over every call
// number, every argument word a rule or the policy reads and foreign
// architectures, must give in each case the verdict that the rule table
// states and the one that the policy, written apart from it, states.
TEST(Sandbox, TheProgramAllowsExactlyWhatTheRulesSay) {
  SKIP_WITHOUT_SANDBOX();
#if defined(BITPLOT_SECCOMP)
  filter_report report = check_filter();
  EXPECT_GT(report.cases, 3 * 14 * 4096);
  std::ostringstream wrong;
  for (std::size_t i = 0; i < report.misses.size() && i < 10; ++i)
    wrong << report.misses[i].where << std::hex << ": got " << report.misses[i].got
          << ", the rules say " << report.misses[i].rules << ", the policy "
          << report.misses[i].policy << std::dec << "\n";
  EXPECT_EQ(report.misses.size(), 0u) << "of " << report.cases << " cases:\n" << wrong.str();
#endif
}

// Each call is made inside the filter, in a child whose input is an open
// file and which holds two more descriptors the run must not touch, as a
// shell may leave them: one open for reading and writing, one for reading. Another
// process waits beside it, which it must not be able to signal.
TEST(Sandbox, RefusesWhatTheRunDoesNotNeedAndKeepsWhatItDoes) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::string input_path = dir.write("input.txt", "the input");
  std::string other_path = dir.write("other.txt", "another file");
  std::string written_path = dir.write("written.txt", "original text");
  pid_t bystander = fork();
  ASSERT_GE(bystander, 0);
  if (bystander == 0) {
    reset_child_environment();
    pause();
    _exit(0);
  }
  const std::string refused = "refused by the sandbox";
  int from_child = -1;
  pid_t child = fork_into_pipe(&from_child);
  ASSERT_GE(child, 0);
  // What each call must give, in the order the child makes them.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"open", refused},
      {"socket", refused},
      {"execve", refused},
      {"fork", refused},
      {"write to another descriptor", refused},
      {"read another descriptor", refused},
      {"readv of another descriptor", refused},
      {"writev to another descriptor", refused},
      {"seek another descriptor", refused},
#if defined(__i386__)
      {"_llseek another descriptor", refused},
      {"old mmap of executable memory", refused},
      {"old mmap of the input", refused},
#endif
      {"close another descriptor", refused},
      {"executable anonymous memory", refused},
      {"executable mapping of the input", refused},
      {"readable mapping of the input", refused},
      {"readable mapping of another descriptor", refused},
      {"shared writable mapping of a read-write descriptor", refused},
      {"shared anonymous memory", refused},
      {"mprotect", refused},
      {"a handler for SIGSEGV", refused},
      {"a signal other than SIGABRT", refused},
      {"a signal to another process", refused},
      {"SIGABRT to another process", refused},
      {"tgkill of another thread of this process", refused},
      {"tkill of another thread", refused},
      {"tkill of this thread with another signal", refused},
      {"futex wait", refused},
      {"private futex wait", refused},
      {"futex wake and operation", refused},
      {"futex wake", "ok"},
      {"private futex wake", "ok"},
      {"64 MiB", "ok"},
      {"other advice for memory", refused},
      {"huge pages for memory", "ok"},
      {"read the input", "ok"},
      {"readv of the input", "ok"},
      {"seek the input", "ok"},
      {"write to standard error", "ok"},
      {"writev to standard output and standard error", "ok"},
      {"close the input", "ok"},
  };
  if (child == 0) {
    FILE* in = std::fopen(input_path.c_str(), "rb");
    int writable = open(written_path.c_str(), O_RDWR);
    int readable = open(other_path.c_str(), O_RDONLY);
    pm_sandbox(in);
    std::vector<sandbox_call> calls =
        try_sandbox_calls(in, other_path.c_str(), writable, readable, bystander);
    for (const auto& c : calls)
      std::printf("%s: %s\n", c.call, c.outcome.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  auto [report, status] = wait_for(child, from_child);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The bystander must still be waiting, untouched.
  int bystander_status = 0;
  EXPECT_EQ(waitpid(bystander, &bystander_status, WNOHANG), 0);
  kill(bystander, SIGKILL);
  waitpid(bystander, &bystander_status, 0);
  std::string expected;
  for (const auto& [call, result] : want)
    expected += call + ": " + result + "\n";
  EXPECT_EQ(report, expected);
  EXPECT_EQ(read_file(written_path), "original text");
}

#if defined(__GLIBC__)
// What a fortified call does when it finds an overflow.
extern "C" [[noreturn]] void __chk_fail();
#endif

// abort() must end in SIGABRT inside the filter, whatever calls it: the
// signal, not a crash, is what tells a failed check from a fault. musl's
// abort() sends it with tkill, whatever the C library of this build.
TEST(Sandbox, AbortEndsTheRunWithSigabrt) {
  SKIP_WITHOUT_SANDBOX();
  // What each says on standard error before it aborts must get through:
  // the C++ runtime's report of std::terminate, in its own words, is a line.
  struct {
    const char* how;
    void (*fail)();
    const char* says;
  } ways[] = {
      {"abort", [] { std::abort(); }, ""},
      {"std::terminate", [] { std::terminate(); }, "\n"},
      {"tkill of this thread", [] { syscall(SYS_tkill, getpid(), SIGABRT); }, ""},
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
      _exit(0);
    }
    auto [said, status] = wait_for(child, from_child);
    ASSERT_NE(status, -1) << way.how;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
        << way.how << ": status " << status << ", said: " << said;
    EXPECT_NE(said.find(way.says), std::string::npos) << way.how << ": " << said;
  }
}

// Where memory that is used up goes: the volatile store keeps the compiler
// from dropping allocations that are never read.
void* volatile kept_block = nullptr;

// The filter needs no memory of the run's own: with every free byte used
// up and the address space capped at what it has, the child is confined
// all the same, and a call outside the rules is refused.
TEST(Sandbox, TheFilterLoadsWithNoMemoryLeft) {
  SKIP_WITHOUT_SANDBOX();
  int from_child = -1;
  pid_t child = fork_into_pipe(&from_child);
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(1, 2);
    std::string status = read_file("/proc/self/status");
    size_t at = status.find("\nVmSize:");
    rlim_t size_now = std::strtoull(status.c_str() + at + 8, nullptr, 10) * 1024;
    rlimit limit = {size_now, size_now};
    if (at == std::string::npos || setrlimit(RLIMIT_AS, &limit) != 0)
      _exit(3);
    // Big blocks first, then every small size, so that no free chunk of
    // any size class is left over.
    auto use_up = [](size_t size) {
      while (void* block = std::malloc(size))
        kept_block = block;
    };
    for (size_t size = size_t{1} << 20; size > 4096; size /= 2)
      use_up(size);
    for (size_t size = 4096; size > 0; --size)
      use_up(size);
    pm_sandbox(stdin);
    _exit(open("/proc/self/status", O_RDONLY) == -1 && errno == pm_sandbox_refusal ? 0 : 4);
  }
  auto [said, status] = wait_for(child, from_child);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << said;
  EXPECT_EQ(said, "");
}

// Each allocation of a whole run, made to fail in turn: every run either
// converts, inside the filter, or reports one line and writes nothing on
// standard output; none crashes, hangs or goes on unfiltered.
TEST(Sandbox, EveryAllocationThatFailsEndsInOneLineOrAFilteredRun) {
  SKIP_WITHOUT_SANDBOX();
#if !defined(BITPLOT_FAIL_ALLOC)
  GTEST_SKIP() << "no allocator shim in this build (sanitizers, a static link, or a C "
                  "library other than glibc, whose allocator it wraps)";
#else
  if (!is_dynamic(BITPLOT_PATH))
    GTEST_SKIP() << "the program is static: no library can be preloaded into it";
  scratch_dir dir;
  std::mt19937 random(14);
  picture noise = random_picture(300, 200, 0.5, random);
  std::string want = space_bytes(0, 0, 299, 199) + runs_pixel_by_pixel(noise);
  for (const auto& [spelling, image] : {std::pair<std::string, std::string>{"raw", pbm_raw(noise)},
                                        {"plain", pbm_plain(noise)}}) {
    dir.write("image.pbm", image);
    // The dynamic loader splits LD_PRELOAD at blanks: the shim is preloaded
    // from the scratch directory, whatever the build's path.
    ASSERT_EQ(run_shell(dir, "cp '" BITPLOT_FAIL_ALLOC "' shim.so").status, 0);
    // The run, its standard error split into the shim's lines and the rest.
    struct shimmed {
      run_result r;
      std::string shim;
    };
    auto run = [&](long n) {
      shimmed s{run_shell(dir, "BITPLOT_FAIL_ALLOC=" + std::to_string(n) + " LD_PRELOAD=\"$PWD/shim.so\" " +
                                   bitplot_command() + " image.pbm"),
                ""};
      std::string rest;
      std::istringstream lines(s.r.err);
      for (std::string line; std::getline(lines, line);)
        (line.rfind("shim: ", 0) == 0 ? s.shim : rest) += line + "\n";
      s.r.err = rest;
      return s;
    };
    shimmed counted = run(0);
    ASSERT_EQ(counted.r.status, 0) << counted.r.err;
    ASSERT_TRUE(counted.r.out == want);
    ASSERT_EQ(counted.shim.find("unfiltered"), std::string::npos) << counted.shim;
    long calls = std::atol(counted.shim.c_str() + 6);
    ASSERT_GT(calls, 0) << counted.shim;
    int converted = 0, reported = 0;
    for (long n = 1; n <= calls; ++n) {
      auto [r, shim] = run(n);
      if (r.status == 0) {
        ++converted;
        EXPECT_TRUE(r.out == want) << spelling << ", allocation " << n;
        EXPECT_EQ(shim.find("unfiltered"), std::string::npos) << spelling << ", allocation " << n;
        continue;
      }
      ++reported;
      EXPECT_EQ(r.status, 1) << spelling << ", allocation " << n << ": " << r.err;
      EXPECT_EQ(r.out, "") << spelling << ", allocation " << n;
      EXPECT_TRUE(r.err.rfind("bitplot: ", 0) == 0 && r.err.find('\n') == r.err.size() - 1)
          << spelling << ", allocation " << n << ": " << r.err;
    }
    std::printf("%s: %ld allocations: %d runs converted, %d reported\n", spelling.c_str(),
                calls, converted, reported);
  }
#endif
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

// An x32 call comes through x86-64's own entry with a bit set in its
// number: never the program's own either.
TEST(Sandbox, AnX32SystemCallKillsTheProcess) {
  SKIP_WITHOUT_SANDBOX();
#if !defined(__x86_64__)
  GTEST_SKIP() << "x32 calls are x86-64's";
#else
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pm_sandbox(stdin);
    syscall(0x40000000 | SYS_getpid);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
#endif
}

// The number of seccomp filters on a process, from its status.
int seccomp_filters(const std::string& status) {
  size_t at = status.find("\nSeccomp_filters:\t");
  return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 18);
}

// The real binary on image, caught with its standard output a full pipe
// that nobody reads yet: it has written, so it is past the decoding and
// the sandbox, and it cannot finish. What /proc/PID/FILE said then, the
// whole stream and how the run ended. persona is the personality it is
// started with, inherited across exec.
struct caught_run {
  std::string proc;
  std::string stream;
  int status;
};

caught_run run_caught(const std::string& image, const std::string& file,
                      unsigned long persona = PER_LINUX) {
  int from_child = -1;
  pid_t child = fork_into_pipe(&from_child);
  if (child == 0) {
    if (personality(persona) == -1)
      _exit(126);
    execl(BITPLOT_PATH, "bitplot", image.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  caught_run run{"", "", -1};
  char first = 0;
  if (child < 0 || read(from_child, &first, 1) != 1)
    return run;
  run.proc = read_file("/proc/" + std::to_string(child) + "/" + file);
  auto [rest, status] = wait_for(child, from_child);
  run.stream = first + rest;
  run.status = status;
  return run;
}

// It must carry one filter more than this test was started with: a filter
// inherited from a container or a service manager is not its own.
TEST(Sandbox, TheBinaryRunsInsideIt) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::mt19937 random(12);
  picture noise = random_picture(1000, 1000, 0.5, random);
  std::string image = dir.write("noise.pbm", pbm_raw(noise, 1));
  auto [status, stream, exit_status] = run_caught(image, "status");
  ASSERT_NE(exit_status, -1);
  EXPECT_NE(status.find("\nSeccomp:\t2\n"), std::string::npos) << status;
  int own = seccomp_filters(read_file("/proc/self/status"));
  ASSERT_GE(own, 0) << "this kernel does not count seccomp filters";
  EXPECT_EQ(seccomp_filters(status), own + 1) << status;
  EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0);
  EXPECT_TRUE(stream ==
              space_bytes(0, 0, 999, 999) + runs_pixel_by_pixel(noise))
      << stream.size() << " bytes";
}

// A personality inherited across exec that makes readable memory
// executable is cleared before the image's memory is taken: no anonymous
// mapping of the running binary may be executable, the rows among them.
TEST(Sandbox, NoExecutableMemoryThroughAPersonality) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::mt19937 random(13);
  picture noise = random_picture(2000, 1000, 0.5, random);
  std::string image = dir.write("noise.pbm", pbm_raw(noise, 1));
  auto [maps, stream, exit_status] = run_caught(image, "maps", READ_IMPLIES_EXEC);
  EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0) << exit_status;
  // Anonymous mappings of 1 MiB or more: the rows, and the heap.
  int large = 0;
  std::istringstream lines(maps);
  for (std::string line; std::getline(lines, line);) {
    unsigned long start = 0, end = 0;
    char perms[5] = {};
    unsigned long offset = 0, inode = 0;
    char device[16] = {};
    int used = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %lx %15s %lu %n", &start, &end, perms,
                    &offset, device, &inode, &used) < 6)
      continue;
    std::string path = line.substr(static_cast<size_t>(used));
    if (end - start < (1ul << 20) || (inode != 0 && path != "[heap]"))
      continue;
    ++large;
    EXPECT_EQ(perms[2], '-') << line;
  }
  EXPECT_GT(large, 0) << maps;
}

// Loads a filter, as a container or an older kernel would leave one, that
// fails the call with error and allows everything else. Returns whether
// it loaded.
bool refuse_call(long call, int error) {
  sock_filter code[] = {
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
      {BPF_JMP | BPF_JEQ | BPF_K, 0, 1, static_cast<std::uint32_t>(call)},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
  };
  sock_fprog prog = {sizeof code / sizeof code[0], code};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
}

// The descriptors of the real binary once it writes, with the shell's
// others open at 3, 5, 10 and 251 or at 10 and 251 alone: standard input,
// output and error alone are left, for a file named is closed once read.
// The input is kept until then, wherever it lies: the run converts. So it
// is on a kernel without close_range, whose descriptors are closed one
// by one.
TEST(Sandbox, TheRunKeepsNoInheritedDescriptor) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  std::mt19937 random(15);
  picture noise = random_picture(1000, 1000, 0.5, random);
  std::string image = dir.write("noise.pbm", pbm_raw(noise, 1));
  std::string other = dir.write("other.txt", "another file");
  const struct {
    const char* how;
    bool from_stdin;
    std::vector<int> others;
    bool close_range;
  } cases[] = {
      {"an operand between the others", false, {3, 5, 10, 251}, true},
      {"an operand below the others", false, {10, 251}, true},
      {"standard input", true, {3, 5, 10, 251}, true},
      {"an operand, without close_range", false, {3, 5, 10, 251}, false},
      {"standard input, without close_range", true, {3, 5, 10, 251}, false},
  };
  for (const auto& c : cases) {
    int from_child = -1;
    pid_t child = fork_into_pipe(&from_child);
    ASSERT_GE(child, 0);
    if (child == 0) {
      int fd = open(other.c_str(), O_RDWR);
      for (int at : c.others)
        if (fd < 0 || (at != fd && dup2(fd, at) != at))
          _exit(126);
      if (c.others.front() != fd)
        close(fd);
      if (!c.close_range && !refuse_call(__NR_close_range, ENOSYS))
        _exit(126);
      if (c.from_stdin) {
        int in = open(image.c_str(), O_RDONLY);
        if (in < 0 || dup2(in, 0) != 0)
          _exit(126);
        close(in);
        execl(BITPLOT_PATH, "bitplot", static_cast<char*>(nullptr));
      }
      execl(BITPLOT_PATH, "bitplot", image.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    char first = 0;
    ASSERT_EQ(read(from_child, &first, 1), 1) << c.how;
    std::vector<int> fds;
    std::string fd_dir = "/proc/" + std::to_string(child) + "/fd";
    if (DIR* d = opendir(fd_dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
          fds.push_back(std::atoi(e->d_name));
      closedir(d);
    }
    std::sort(fds.begin(), fds.end());
    std::string kept;
    for (int fd : fds) {
      if (!kept.empty())
        kept += ' ';
      kept += std::to_string(fd);
    }
    auto [rest, status] = wait_for(child, from_child);
    EXPECT_EQ(kept, "0 1 2") << c.how;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.how << ": " << status;
    EXPECT_TRUE(first + rest == space_bytes(0, 0, 999, 999) + runs_pixel_by_pixel(noise))
        << c.how;
  }
}

// Inside the filter nothing a run calls is refused, from a file or from
// standard input: the C library's allocator, which asks for random bytes
// at its first call, starts before. strace shows each call's result, and
// names the filter's refusal by its error.
TEST(Sandbox, NoCallOfARunIsRefused) {
  SKIP_WITHOUT_SANDBOX();
#if defined(BITPLOT_SECCOMP)
  static_assert(seccomp_filter::refusal == EKEYREJECTED);
#endif
  std::string missing = missing_program("strace", "strace");
  if (!missing.empty())
    GTEST_SKIP() << missing;
  scratch_dir dir;
  std::mt19937 random(16);
  dir.write("one.pbm", "P1\n1 1\n1\n");
  dir.write("noise.pbm", pbm_raw(random_picture(3000, 2000, 0.5, random)));
  const std::string bitplot = std::string("'") + BITPLOT_PATH + "'";
  for (const std::string way : {" one.pbm", " < one.pbm", " noise.pbm", " < noise.pbm"}) {
    run_result r = run_shell(dir, "strace -f -o trace " + bitplot + way + " > /dev/null");
    ASSERT_EQ(r.status, 0) << way << ": " << r.err;
    std::string trace = read_file(dir.path() + "/trace");
    size_t at = trace.find("seccomp(SECCOMP_SET_MODE_FILTER");
    ASSERT_NE(at, std::string::npos) << way << ": " << trace;
    std::string after = trace.substr(at);
    std::string loaded = after.substr(0, after.find('\n'));
    EXPECT_EQ(loaded.substr(loaded.size() - 4), " = 0") << way << ": " << loaded;
    EXPECT_EQ(after.find(" = -1 EKEYREJECTED "), std::string::npos) << way << ": " << after;
  }
}

// Under a filter inherited from a container that answers the seccomp call
// with an error, --version says what a run then does: where it goes on
// unfiltered this kernel cannot confine; where it ends, the kernel refuses.
// EINVAL for every call, the action query among them, is what a kernel
// before 4.14 built without filters answers.
TEST(Sandbox, VersionSaysWhetherTheKernelConfines) {
  SKIP_WITHOUT_SANDBOX();
  scratch_dir dir;
  dir.write("one.pbm", "P1\n1 1\n1\n");
  const std::string converted = space_bytes(0, 0, 0, 0) + point_bytes(0, 0);
  const struct {
    int error;
    const char* says;
    int status;
    std::string out, err;
  } cases[] = {
      {EPERM, "sandbox: seccomp, but this kernel cannot confine", 0, converted, ""},
      {ENOSYS, "sandbox: seccomp, but this kernel cannot confine", 0, converted, ""},
      {EINVAL, "sandbox: seccomp, but this kernel cannot confine", 0, converted, ""},
      {ENOMEM, "sandbox: seccomp, but this kernel refuses the filter", 1, "",
       "bitplot: sandbox: the kernel refused the filter for lack of memory or because "
       "too many filters are inherited\n"},
  };
  for (const auto& c : cases) {
    int from_child = -1;
    pid_t child = fork_into_pipe(&from_child);
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!refuse_call(__NR_seccomp, c.error))
        _exit(126);
      run_result version = run_shell(dir, bitplot_command() + " --version | tail -n 1");
      run_result run = run_shell(dir, bitplot_command() + " one.pbm");
      std::printf("%s%d\n%s%s", version.out.c_str(), run.status, hex(run.out).c_str(),
                  ("\n" + run.err).c_str());
      std::fflush(stdout);
      _exit(0);
    }
    auto [said, status] = wait_for(child, from_child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.error << ": " << status;
    EXPECT_EQ(said, std::string(c.says) + "\n" + std::to_string(c.status) + "\n" + hex(c.out) +
                        "\n" + c.err)
        << c.error;
  }
}

#if defined(BITPLOT_SECCOMP)
// One call that an inherited filter refuses as the sandbox would, with its
// error, where argument arg is value (or, with at_least, no less): a
// refusal of a call that a run makes past the sandbox, which its own rules
// allow.
struct refused_call {
  long call;
  int arg;
  std::uint32_t value;
  bool at_least;
};

bool refuse_like_the_sandbox(const refused_call& r) {
  const std::uint16_t compare = BPF_JMP | (r.at_least ? BPF_JGE : BPF_JEQ) | BPF_K;
  sock_filter code[] = {
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, offsetof(seccomp_data, nr)},
      {BPF_JMP | BPF_JEQ | BPF_K, 0, 3, static_cast<std::uint32_t>(r.call)},
      {BPF_LD | BPF_W | BPF_ABS, 0, 0, seccomp_filter::arg_low(r.arg)},
      {compare, 0, 1, r.value},
      {BPF_RET | BPF_K, 0, 0,
       SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(seccomp_filter::refusal)},
      {BPF_RET | BPF_K, 0, 0, SECCOMP_RET_ALLOW},
  };
  sock_fprog prog = {sizeof code / sizeof code[0], code};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) == 0;
}
#endif

// A call that the sandbox refuses is reported as the sandbox's refusal,
// never as a fault of the output, the input or the memory: writes to
// standard output, reads of standard input (gathered or not: musl's stdio
// gathers), and the mapping of a large image's rows.
TEST(Sandbox, ARefusalIsNamedAsTheSandboxs) {
  SKIP_WITHOUT_SANDBOX();
#if defined(BITPLOT_SECCOMP)
  scratch_dir dir;
  dir.write("one.pbm", "P1\n1 1\n1\n");
  std::mt19937 random(17);
  dir.write("big.pbm", pbm_raw(random_picture(4000, 4000, 0.5, random)));
#if defined(__NR_mmap2)
  const long map_call = __NR_mmap2;
#else
  const long map_call = __NR_mmap;
#endif
  const struct {
    const char* what;
    std::vector<refused_call> refused;
    std::string command, err;
  } cases[] = {
      {"the output", {{__NR_write, 0, 1, false}, {__NR_writev, 0, 1, false}}, " one.pbm",
       "bitplot: standard output: the sandbox refused the write\n"},
      {"the input", {{__NR_read, 0, 0, false}, {__NR_readv, 0, 0, false}}, " < one.pbm",
       "bitplot: standard input: the sandbox refused the read\n"},
      // Each 8 MiB block of rows, mapped with a huge page more; the
      // loader's mappings are smaller.
      {"the memory", {{map_call, 1, 8u << 20, true}}, " big.pbm",
       "bitplot: big.pbm: the sandbox refused the memory for a 4000 x 4000 image\n"},
  };
  for (const auto& c : cases) {
    int from_child = -1;
    pid_t child = fork_into_pipe(&from_child);
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(dir.path().c_str()) != 0)
        _exit(125);
      for (const refused_call& r : c.refused)
        if (!refuse_like_the_sandbox(r))
          _exit(126);
      execl("/bin/sh", "sh", "-c", ("exec 2>&1 '" BITPLOT_PATH "'" + c.command).c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    auto [said, status] = wait_for(child, from_child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": " << status;
    EXPECT_EQ(said, c.err) << c.what;
  }
#endif
}

} // namespace
