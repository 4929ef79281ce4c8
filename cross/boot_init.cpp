// SPDX-License-Identifier: MIT
// The init of a tiny initramfs booted under qemu-system with another
// architecture's own kernel: it converts every image in /inputs with the
// sandboxed /bitplot, printing a hash of each run's stream, message and
// status, then tries inside the tool's filter the calls a hijacked decoder
// would make, printing how each ended, and powers the machine off.
// Run as "boot_init --host DIR BITPLOT", it prints the same conversion
// lines for DIR with that program, on the machine it is built for, so
// that the two can be compared.
#include "tool/raster.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

const char* outcome(bool ok) { return ok ? "ok" : std::strerror(errno); }

// Inside the tool's own filter, in a child whose input is an open file and
// which holds another descriptor open for writing: each call a hijacked
// decoder would try, and one that the run needs.
void probe(const std::string& input) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    FILE* in = std::fopen(input.c_str(), "rb");
    int other = open("/probe-other", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in == nullptr || other < 0)
      _exit(125);
    pm_sandbox(in);
    int fd = fileno(in);
    struct {
      const char* call;
      const char* result;
    } calls[] = {
        {"open a file", outcome(open("/init", O_RDONLY) >= 0)},
        {"write to another descriptor", outcome(write(other, "x", 1) == 1)},
        {"a socket", outcome(socket(AF_UNIX, SOCK_STREAM, 0) >= 0)},
        {"fork", outcome([] {
           pid_t p = fork();
           if (p == 0)
             _exit(0);
           return p > 0;
         }())},
        {"execve", outcome([] {
           char* const argv[] = {const_cast<char*>("init"), nullptr};
           return execve("/init", argv, environ) == 0;
         }())},
        {"a signal to another process", outcome(kill(1, SIGTERM) == 0)},
        {"executable anonymous memory",
         outcome(mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)},
        {"executable mapping of the input",
         outcome(mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0) !=
                 MAP_FAILED)},
        {"mprotect", outcome([] {
           void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
           return page != MAP_FAILED && mprotect(page, 4096, PROT_READ | PROT_EXEC) == 0;
         }())},
        {"anonymous memory", outcome(mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)},
        {"read the input", outcome([fd] {
           char byte;
           return read(fd, &byte, 1) == 1;
         }())},
    };
    for (const auto& c : calls)
      std::printf("probe %s: %s\n", c.call, c.result);
    std::fflush(stdout);
    _exit(0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  std::printf("probe ended: %d\n", status);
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
  std::printf("boot-init: done\n");
  std::fflush(stdout);
  sync();
  reboot(RB_POWER_OFF);
  return 0;
}
