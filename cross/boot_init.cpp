// SPDX-License-Identifier: MIT
// The init of a tiny initramfs booted under qemu-system with another
// architecture's own kernel: it converts every image in /inputs with the
// sandboxed /bitplot, printing a hash of each run's stream, message and
// status, then tries inside the tool's filter the calls a hijacked decoder
// would make, printing how each ended, checks the filter's program
// against its rule table, and powers the machine off.
// Run as "boot_init --host DIR BITPLOT", it prints the same conversion
// lines for DIR with that program, on the machine it is built for, so
// that the two can be compared.
#include "sandbox/sandbox.h"
#include "tests/sandbox_calls.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(BITPLOT_SECCOMP)
#include "tests/filter_check.h"
#endif

namespace {

// FNV-1a, 64 bits, of a file's bytes, continued from h.
std::uint64_t hash_file(const std::string& path, std::uint64_t h) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return h;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  std::fclose(f);
  return h;
}

// The names in dir, in byte order.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.')
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One line per image: its name, the run's exit status and the hash of
// what it wrote on standard output and standard error.
void convert_all(const std::string& dir, const std::string& bitplot, const std::string& scratch) {
  for (const std::string& name : names_in(dir)) {
    std::string out = scratch + "/out", err = scratch + "/err";
    pid_t child = fork();
    if (child == 0) {
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (chdir(dir.c_str()) != 0 || o < 0 || e < 0)
        _exit(125);
      dup2(o, 1);
      dup2(e, 2);
      execl(bitplot.c_str(), "bitplot", name.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = -1;
    waitpid(child, &status, 0);
    std::uint64_t h = hash_file(err, hash_file(out, 0xcbf29ce484222325ull));
    std::printf("result %s %d %016llx\n", name.c_str(), status,
                static_cast<unsigned long long>(h));
  }
  std::fflush(stdout);
}

// Inside the tool's own filter, in a child whose input is an open file and
// which holds two more descriptors, one open for reading and writing and
// one for reading: the calls the sandbox suite tries, with this machine's
// init as the process it must not signal. Then what the read-write file
// holds, which no call may have changed.
void probe(const std::string& input) {
  const char other[] = "original text";
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    FILE* in = std::fopen(input.c_str(), "rb");
    int writable = open("/probe-other", O_RDWR | O_CREAT | O_TRUNC, 0600);
    int readable = open("/init", O_RDONLY);
    if (in == nullptr || writable < 0 || readable < 0 ||
        write(writable, other, sizeof other - 1) != sizeof other - 1)
      _exit(125);
    pm_sandbox(in);
    std::vector<sandbox_call> calls =
        try_sandbox_calls(in, "/init", writable, readable, getppid());
    for (const auto& c : calls)
      std::printf("probe %s: %s\n", c.call, c.outcome.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  std::printf("probe ended: %d\n", status);
  char held[32] = {};
  int fd = open("/probe-other", O_RDONLY);
  if (fd >= 0 && read(fd, held, sizeof held - 1) >= 0)
    std::printf("probe the read-write file holds: %s\n", held);
  if (fd >= 0)
    close(fd);
}

// The filter's program for this architecture, run by the suite's
// interpreter against its rule table and its policy: the cases and the
// verdicts that differ, the first few shown.
void check_program() {
#if defined(BITPLOT_SECCOMP)
  filter_report report = check_filter();
  std::printf("filter: %ld cases, %zu wrong\n", report.cases, report.misses.size());
  for (std::size_t i = 0; i < report.misses.size() && i < 5; ++i)
    std::printf("filter: %s: got %#x, the rules say %#x, the policy %#x\n",
                report.misses[i].where.c_str(), report.misses[i].got, report.misses[i].rules,
                report.misses[i].policy);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--host") == 0) {
    char scratch[] = "/tmp/boot-init-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
      return 1;
    convert_all(argv[2], argv[3], scratch);
    std::string s = scratch;
    unlink((s + "/out").c_str());
    unlink((s + "/err").c_str());
    rmdir(scratch);
    return 0;
  }
  // The kernel's console, wherever this kernel puts it.
  mkdir("/dev", 0755);
  mkdir("/proc", 0555);
  mkdir("/scratch", 0700);
  mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
  mount("proc", "/proc", "proc", 0, nullptr);
  int console = open("/dev/console", O_RDWR);
  if (console >= 0) {
    dup2(console, 0);
    dup2(console, 1);
    dup2(console, 2);
  }
  std::printf("boot-init: start\n");
  // The build under test must be a sandboxed one.
  std::fflush(stdout);
  pid_t version = fork();
  if (version == 0) {
    execl("/bitplot", "bitplot", "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(version, nullptr, 0);
  convert_all("/inputs", "/bitplot", "/scratch");
  std::vector<std::string> inputs = names_in("/inputs");
  if (!inputs.empty())
    probe("/inputs/" + inputs.front());
  check_program();
  std::printf("boot-init: done\n");
  std::fflush(stdout);
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
