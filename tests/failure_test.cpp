// SPDX-License-Identifier: MIT
// The real binary when its surroundings fail: output that cannot be
// written, readers that go away, input that trickles in, memory that runs
// out.
#include "support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/auxv.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(BITPLOT_TEST_SECCOMP)
#include <seccomp.h>
#endif

namespace {

std::string bitplot(const std::string& args) {
  return bitplot_command() + " " + args;
}

std::string noise_pbm(int cols, int rows, unsigned seed) {
  std::mt19937 random(seed);
  std::string out = "P4\n" + std::to_string(cols) + " " +
                    std::to_string(rows) + "\n";
  size_t bytes = static_cast<size_t>((cols + 7) / 8) * rows;
  out.reserve(out.size() + bytes);
  for (size_t i = 0; i < bytes; ++i)
    out += static_cast<char>(random() & 0xFF);
  return out;
}

TEST(Failure, OutputThatCannotBeWritten) {
  scratch_dir dir;
  dir.write("small.pbm", pbm_raw({".##.", "#..#"}));
  dir.write("big.pbm", noise_pbm(2000, 2000, 1));
  struct {
    std::string command;
    int status;
    std::string err;
  } cases[] = {
      {bitplot("small.pbm > /dev/full"), 1,
       "bitplot: standard output: No space left on device\n"},
      {bitplot("big.pbm > /dev/full"), 1,
       "bitplot: standard output: No space left on device\n"},
      {bitplot("--help > /dev/full"), 1,
       "bitplot: standard output: No space left on device\n"},
      {bitplot("--version > /dev/full"), 1,
       "bitplot: standard output: No space left on device\n"},
      {bitplot("small.pbm >&-"), 1,
       "bitplot: standard output: Bad file descriptor\n"},
      // A reader that leaves after a few bytes: SIGPIPE ends the process,
      // or, where the parent ignores SIGPIPE, the write error does.
      {"{ " + bitplot("big.pbm") +
           "; echo $? > status; } | head -c 100 > /dev/null; exit $(cat status)",
       128 + 13, ""},
      {"{ trap '' PIPE; " + bitplot("big.pbm") +
           "; echo $? > status; } | head -c 100 > /dev/null; exit $(cat status)",
       1, "bitplot: standard output: Broken pipe\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_shell(dir, c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.out, "") << c.command;
    EXPECT_EQ(r.err, c.err) << c.command;
  }
}

// A write that fails must fail the run even when a write that would come
// after it succeeds. A seccomp filter set up before the binary starts fails
// every write of more than 1 KiB to standard output with EIO: the first
// full buffer fails, whatever its size, while the rest of the command cut
// by the buffer's end would go through if it were flushed. That rest is
// empty where the buffer ends with a command, so two streams, each many
// buffers long, put the commands' ends apart: 9-byte lines after the 9-byte
// space command end 8 bytes past a multiple of 9; with a 5-byte point
// first, 4 past. No buffer's end is both.
TEST(Failure, AnEarlierWriteFailureIsNotHiddenByAGoodLastOne) {
#if !defined(BITPLOT_TEST_SECCOMP)
  GTEST_SKIP() << "needs libseccomp (Debian libseccomp-dev) to make writes fail";
#else
  scratch_dir dir;
  std::string lines;
  for (int i = 0; i < 100; ++i)
    lines += "##.";
  picture only_lines(10000, lines);  // 9 MB of lines
  picture point_first = only_lines;
  point_first[0][1] = '.';
  struct {
    const char* what;
    const picture& pixels;
  } streams[] = {{"lines", only_lines}, {"a point, then lines", point_first}};
  for (const auto& [what, pixels] : streams) {
    std::string image = dir.write("image.pbm", pbm_raw(pixels));
    std::string out = dir.path() + "/out";
    std::string err = dir.path() + "/err";
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      reset_child_environment();
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      // Every member written out: libseccomp's SCMP_A0 and SCMP_A2 leave
      // datum_b to be zeroed, which clang's -Wextra reports.
      const scmp_arg_cmp to_standard_output = {0, SCMP_CMP_EQ, 1, 0};
      const scmp_arg_cmp over_1024_bytes = {2, SCMP_CMP_GT, 1024, 0};
      scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
      if (filter == nullptr ||
          seccomp_rule_add(filter, SCMP_ACT_ERRNO(EIO), SCMP_SYS(write), 2,
                           to_standard_output, over_1024_bytes) != 0 ||
          seccomp_load(filter) != 0)
        _exit(126);
      execl(BITPLOT_PATH, "bitplot", image.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << what << ": " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << what;
    EXPECT_EQ(read_file(err), "bitplot: standard output: Input/output error\n") << what;
    // Nothing after the failed write: not even the rest of its command.
    EXPECT_EQ(read_file(out).size(), 0u) << what;
  }
#endif
}

// "" where a child may ask to be traced, else why not (a container's
// filter may refuse ptrace).
std::string missing_ptrace() {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0)
    _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : errno);
  int raw = 0;
  if (child < 0 || waitpid(child, &raw, 0) != child)
    return "fork failed";
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0)
    return "";
  return std::string("a child cannot be traced: ") + std::strerror(WEXITSTATUS(raw));
}

// A child running bitplot on image with standard output the given
// descriptor and standard error the file err. A traced one stops at its
// exit, for write_calls_of: a zombie's accounting is root's to read, a
// process's about to exit is its owner's.
pid_t start_bitplot(const std::string& image, int out, const std::string& err,
                    bool traced = false) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    reset_child_environment();
    dup2(out, 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    if (traced)
      raise(SIGSTOP);
    execl(BITPLOT_PATH, "bitplot", image.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (!traced)
    return child;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status) ||
      ptrace(PTRACE_SEIZE, child, nullptr, PTRACE_O_TRACEEXIT) != 0) {
    kill(child, SIGKILL);
    return -1;
  }
  kill(child, SIGCONT);
  return child;
}

// The write calls a child from start_bitplot made, failed ones included,
// read from its accounting as it exits; -1 where the kernel keeps none. The
// child is let go on to its end.
long write_calls_of(pid_t child) {
  long calls = -1;
  int status = 0;
  while (waitpid(child, &status, 0) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::string io = read_file("/proc/" + std::to_string(child) + "/io");
      size_t at = io.find("syscw: ");
      if (at != std::string::npos)
        calls = std::stol(io.substr(at + 7));
      ptrace(PTRACE_DETACH, child, nullptr, nullptr);
      break;
    }
    // Any other stop (the SIGCONT that woke it, say) goes on as it was.
    int signal = WIFSTOPPED(status) && WSTOPSIG(status) != SIGCONT &&
                         WSTOPSIG(status) != SIGSTOP
                     ? WSTOPSIG(status)
                     : 0;
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  return calls;
}

// Once a write has failed, the run ends: it does not convert the rest of
// the image into writes that fail too. Before that rule, /dev/full took a
// write call for every 64 KiB of the 14 MB stream.
TEST(Failure, AFailedWriteEndsTheRunAtOnce) {
  if (std::string why = missing_ptrace(); !why.empty())
    GTEST_SKIP() << why;
  scratch_dir dir;
  std::string image = dir.write("big.pbm", noise_pbm(2000, 2000, 1));
  std::string err = dir.path() + "/err";
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  pid_t child = start_bitplot(image, full, err, true);
  ASSERT_GT(child, 0);
  close(full);
  long writes = write_calls_of(child);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (writes < 0)
    GTEST_SKIP() << "no write accounting in /proc/PID/io";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(read_file(err), "bitplot: standard output: No space left on device\n");
  // The failed write and the message.
  EXPECT_LE(writes, 3) << "write calls";
}

// A parent may leave standard output non-blocking, and a reader may be
// slower than bitplot: the write that finds the pipe full fails with
// EAGAIN. Whatever the reader gets must then be the stream's first bytes,
// with nothing missing in between, and the run must fail.
TEST(Failure, ANonBlockingPipeReadSlowlyGetsAPrefixOfTheStream) {
  scratch_dir dir;
  std::mt19937 random(21);
  picture noise = random_picture(2000, 2000, 0.5, random);
  std::string image = dir.write("noise.pbm", pbm_raw(noise));
  std::string want = space_bytes(0, 0, 1999, 1999) + runs_pixel_by_pixel(noise);
  std::string err = dir.path() + "/err";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  pid_t child = start_bitplot(image, fds[1], err);
  ASSERT_GT(child, 0);
  close(fds[1]);
  // 4 KiB a millisecond: far slower than bitplot, so that the pipe is
  // full at some write, and fast enough that a later write would find room.
  std::string got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    got.append(buffer, static_cast<size_t>(n));
    usleep(1000);
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(read_file(err),
            "bitplot: standard output: Resource temporarily unavailable\n");
  EXPECT_LT(got.size(), want.size());
  EXPECT_TRUE(want.compare(0, got.size(), got) == 0)
      << "the reader got " << got.size() << " bytes that are not the "
      << "stream's first";
}

// Input in small pieces with pauses between them, as from a slow pipe,
// decodes exactly as from a file.
TEST(Failure, TrickledInputDecodesAsFromAFile) {
  scratch_dir dir;
  std::mt19937 random(7);
  picture rows = random_picture(53, 37, 1.0 / 3, random);
  for (const std::string& image : {pbm_raw(rows), pbm_plain(rows)}) {
    dir.write("image.pbm", image);
    run_result whole = run_shell(dir, bitplot("image.pbm"));
    ASSERT_EQ(whole.status, 0) << whole.err;
    int pieces = static_cast<int>((image.size() + 99) / 100);
    run_result trickled = run_shell(
        dir, "i=0; while [ $i -lt " + std::to_string(pieces) +
                 " ]; do dd if=image.pbm bs=100 skip=$i count=1 2> /dev/null; "
                 "sleep 0.01; i=$((i + 1)); done | " + bitplot(""));
    EXPECT_EQ(trickled.status, 0) << trickled.err;
    EXPECT_EQ(hex(trickled.out), hex(whole.out));
  }
}

// A 32-bit process has a few GiB of address space in all: the largest
// image must fit in its pixel bytes and a little more. The big inputs come
// through a pipe, made as they are read: no file of their size is kept.
TEST(Failure, LargestImageFitsInItsPixelBytesAndALittleMore) {
  if (limit_memory(1).empty())
    GTEST_SKIP() << "no address-space cap under AddressSanitizer";
  scratch_dir dir;
  run_result r = run_shell(dir, "{ printf 'P4\\n32768 32768\\n'; head -c 134217728 /dev/zero; } | { " +
                                    limit_memory(1024 + 64) + bitplot("") + "; }");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hex(r.out), hex(space_bytes(0, 0, 32767, 32767)));
}

// 30000 x 30000 pixels need 900 MB decoded; with 300 MiB of address space
// the run must end with a message, not an abort.
TEST(Failure, OutOfMemoryIsReported) {
  if (limit_memory(300).empty())
    GTEST_SKIP() << "no address-space cap under AddressSanitizer";
  scratch_dir dir;
  run_result r = run_shell(dir, "{ printf 'P4\\n30000 30000\\n'; "
                                "head -c 112500000 /dev/zero | tr '\\0' '\\125'; } | { " +
                                    limit_memory(300) + bitplot("") + "; }");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "bitplot: standard input: out of memory for a 30000 x 30000 image\n");
}

// The program's entry point, as the kernel mapped it for a child stopped
// just after its exec; 0 if unknown.
unsigned long entry_point(pid_t child) {
  std::string auxv = read_file("/proc/" + std::to_string(child) + "/auxv");
  for (size_t at = 0; at + 2 * sizeof(unsigned long) <= auxv.size();
       at += 2 * sizeof(unsigned long)) {
    unsigned long pair[2];
    std::memcpy(pair, auxv.data() + at, sizeof pair);
    if (pair[0] == AT_ENTRY)
      return pair[1];
  }
  return 0;
}

// An instruction that faults with SIGILL at its own address, in the
// machine's byte order; none where the test does not know one.
#if defined(__x86_64__) || defined(__i386__)
constexpr char undefined_instruction[] = "\x0f\x0b";  // ud2
#elif defined(__aarch64__)
constexpr char undefined_instruction[] = "\0\0\0\0";  // udf #0
#else
constexpr char undefined_instruction[] = "";
#endif

struct limited_run {
  bool started;  // the program's own code ran: the loader had finished
  run_result result;
};

// One run of the binary with an address-space (RLIMIT_AS) or data
// (RLIMIT_DATA) cap, started by execve itself so that no shell's answer
// can pass for the program's. Before the program's entry, the run is not
// the program's: execve may fail (E2BIG when the environment does not fit
// the cap, ENOMEM; told through a close-on-exec pipe), the kernel may kill
// it while mapping it, and the loader may give up with 127 or fault on a
// null pointer of its own. So the child is traced from its exec to its
// entry, where an undefined instruction stops it (a fault, so the
// instruction pointer stays there); the instruction is put back and the
// child goes on untraced. The layout is not randomised, so that the
// loader's needs are the same at each limit from one run to the next.
limited_run run_limited(const scratch_dir& dir, int resource, long kib,
                        const std::vector<std::string>& args,
                        const std::string& input) {
  std::string in = dir.path() + "/" + input;
  std::string out = dir.path() + "/.stdout";
  std::string err = dir.path() + "/.stderr";
  std::vector<char*> argv{const_cast<char*>(BITPLOT_PATH)};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0) {
    reset_child_environment();
    int persona = personality(0xffffffff);
    if (persona != -1)
      personality(static_cast<unsigned long>(persona) | ADDR_NO_RANDOMIZE);
    int fds[] = {open(in.c_str(), O_RDONLY),
                 open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                 open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int fd = 0; fd < 3; ++fd)
      if (fds[fd] < 0 || dup2(fds[fd], fd) != fd)
        _exit(120);
    rlimit cap{static_cast<rlim_t>(kib) * 1024, static_cast<rlim_t>(kib) * 1024};
    if (chdir(dir.path().c_str()) != 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 ||
        setrlimit(resource, &cap) != 0)
      _exit(120);
    execve(BITPLOT_PATH, argv.data(), environ);
    int failure = errno;
    ssize_t ignored = write(report[1], &failure, sizeof failure);
    (void)ignored;
    _exit(120);
  }
  close(report[1]);
  int raw = 0;
  bool execed = false;
  bool started = false;
  unsigned long entry = 0;
  long original = 0;
  while (waitpid(child, &raw, 0) == child && WIFSTOPPED(raw)) {
    int signal = WSTOPSIG(raw);
    if (signal == SIGTRAP && !execed) {
      // Mapped: ud2 on the entry's first bytes.
      execed = true;
      entry = entry_point(child);
      errno = 0;
      original = ptrace(PTRACE_PEEKTEXT, child, entry, nullptr);
      long trap = original;
      std::memcpy(&trap, undefined_instruction, sizeof undefined_instruction - 1);
      if (entry == 0 || errno != 0 || ptrace(PTRACE_POKETEXT, child, entry, trap) != 0) {
        kill(child, SIGKILL);
        throw std::runtime_error("cannot stop the child at its entry");
      }
      signal = 0;
    } else if (signal == SIGILL && execed && !started) {
      siginfo_t info{};
      ptrace(PTRACE_GETSIGINFO, child, nullptr, &info);
      if (reinterpret_cast<unsigned long>(info.si_addr) == entry) {
        started = true;
        ptrace(PTRACE_POKETEXT, child, entry, original);
        ptrace(PTRACE_DETACH, child, nullptr, nullptr);
        continue;
      }
    }
    ptrace(PTRACE_CONT, child, nullptr, signal);
  }
  int exec_error = 0;
  ssize_t got = read(report[0], &exec_error, sizeof exec_error);
  close(report[0]);
  if (!WIFEXITED(raw) && !WIFSIGNALED(raw))
    throw std::runtime_error("waitpid failed");
  if (got == 0 && !execed && WIFEXITED(raw) && WEXITSTATUS(raw) == 120)
    throw std::runtime_error("the child could not set up its run");
  return {started, {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw),
                    read_file(out), read_file(err)}};
}

// Memory that runs out anywhere in a run, from the start-up on (the
// sandbox's set-up, the input's buffer, the decoder's rows, the report
// itself), never aborts: each limit, in small steps from the first at which
// the program answers to the first at which the run works, gives the
// whole stream with status 0, or one line and status 1 with nothing on
// standard output. A run that never reached the program's entry is no
// answer, at any limit (see run_limited).
TEST(Failure, EveryMemoryLimitGivesTheStreamOrOneLine) {
  if (limit_memory(1).empty())
    GTEST_SKIP() << "no memory caps under AddressSanitizer";
  if (sizeof undefined_instruction == 1)
    GTEST_SKIP() << "no undefined instruction known to stop this machine at an entry";
  if (std::string why = missing_ptrace(); !why.empty())
    GTEST_SKIP() << why;
  // A static glibc program sets up its thread storage after the entry,
  // where the loader would before it, and ends with glibc's own message
  // and 127 when memory is short: no answer of the program's. musl's
  // start-up takes no memory.
#if defined(__GLIBC__)
  if (!is_dynamic(BITPLOT_PATH))
    GTEST_SKIP() << "the program is static: glibc's start-up comes after its entry";
#endif
  scratch_dir dir;
  const picture worked = {".##.", "#..#"};
  dir.write("worked.pbm", pbm_raw(worked));
  dir.write("empty", "");
  const std::string stream = space_bytes(0, 0, 3, 1) + runs_pixel_by_pixel(worked);
  struct {
    const char* limit;
    int resource;
    std::vector<std::string> args;
    std::string input;
    int coarse;  // KiB between the steps that find the first answer
  } ways[] = {
      {"RLIMIT_DATA", RLIMIT_DATA, {"worked.pbm"}, "empty", 16},
      {"RLIMIT_AS", RLIMIT_AS, {}, "worked.pbm", 64},
  };
  for (const auto& way : ways) {
    auto run = [&](long kib) {
      return run_limited(dir, way.resource, kib, way.args, way.input);
    };
    long start = 0;
    while (start < 256 * 1024 && !run(start).started)
      start += way.coarse;
    ASSERT_LT(start, 256 * 1024) << way.limit << ": never started";
    long worked_at = -1;
    int answers = 0;
    for (long kib = start > way.coarse ? start - way.coarse : 0;
         worked_at < 0 && kib < start + 16 * 1024; ++kib) {
      limited_run r = run(kib);
      if (!r.started)
        continue;
      ++answers;
      std::string at = std::string(way.limit) + " " + std::to_string(kib) + " KiB";
      if (r.result.status == 0) {
        EXPECT_TRUE(r.result.out == stream) << at << ": " << hex(r.result.out);
        EXPECT_EQ(r.result.err, "") << at;
        worked_at = kib;
      } else {
        EXPECT_EQ(r.result.status, 1) << at << ": " << r.result.err;
        EXPECT_EQ(r.result.out, "") << at;
        EXPECT_TRUE(r.result.err.rfind("bitplot: ", 0) == 0 &&
                    r.result.err.find('\n') == r.result.err.size() - 1)
            << at << ": " << r.result.err;
      }
    }
    EXPECT_GE(worked_at, 0) << way.limit << ": no limit let the run work";
    std::printf("%s: first answer near %ld KiB, worked at %ld KiB, %d answers\n",
                way.limit, start, worked_at, answers);
  }
}

} // namespace
