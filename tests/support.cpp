// SPDX-License-Identifier: MIT
#include "support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#if defined(BITPLOT_SANITIZED)
// The binary under test inherits these: a sanitizer report must end it
// with a status of its own, never pass for bitplot's exit 1.
static const bool sanitizer_options_set = [] {
  // The final 0 leaves a value already in the environment alone, so these are only defaults.
  setenv("ASAN_OPTIONS", "exitcode=99:detect_leaks=1", 0);
  setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=99:print_stacktrace=1", 0);
  return true;
}();
#endif

void reset_child_environment() {
  // The system refuses to change the action of SIGKILL and SIGSTOP, so the loop passes over them.
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    if (signal_number != SIGKILL && signal_number != SIGSTOP)
      std::signal(signal_number, SIG_DFL);
  // The blocked mask survives exec just as ignored signals do, so an empty set replaces it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  umask(022);
  setenv("LC_ALL", "C", 1);
  // The argument is evaluated before the variable is written: a TMPDIR that is set keeps its
  // value, while an unset or empty one becomes /tmp.
  setenv("TMPDIR", temporary_directory().c_str(), 1);
}

std::string temporary_directory() {
  // An empty value counts as unset; used as it is, it would put the scratch names straight under
  // the root directory.
  const char* chosen = std::getenv("TMPDIR");
  return chosen != nullptr && *chosen != '\0' ? std::string(chosen) : "/tmp";
}

FILE* temporary_file() {
  std::string name = temporary_directory() + "/bitplot-file-XXXXXX";
  // mkstemp overwrites the six X's in place, so it needs the string's own writable buffer, and
  // name then holds the real path for unlink.
  int fd = mkstemp(name.data());
  if (fd < 0)
    throw std::runtime_error("cannot make a file in " + temporary_directory() +
                             ": " + std::strerror(errno));
  // The open descriptor keeps the nameless file alive, so it vanishes on close even if the test
  // crashes or fdopen fails below.
  unlink(name.c_str());
  FILE* file = fdopen(fd, "w+b");
  if (file == nullptr) {
    close(fd);
    throw std::runtime_error("fdopen failed");
  }
  // The caller owns the stream and must fclose it.
  return file;
}

std::string missing_terminal() {
  // O_NOCTTY keeps this probe from giving the test process a controlling terminal.
  int controller = posix_openpt(O_RDWR | O_NOCTTY);
  if (controller < 0)
    return std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
  bool usable = grantpt(controller) == 0 && unlockpt(controller) == 0;
  const char* name = usable ? ptsname(controller) : nullptr;
  int terminal = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
  // The reason is built before the close calls below, which could change errno.
  std::string why = terminal < 0 ? std::string("no pseudo-terminal can be opened: ") +
                                       std::strerror(errno)
                                 : "";
  if (terminal >= 0)
    close(terminal);
  close(controller);
  return why;
}

std::string missing_program(const std::string& program,
                            const std::string& package) {
  std::string probe = "command -v '" + program + "' > /dev/null 2>&1";
  if (std::system(probe.c_str()) == 0)
    return "";
  return "no " + program + " (Debian package " + package + ")";
}

std::string capture_stdout(const std::function<void()>& body) {
  // Text buffered earlier must leave now, or it would end up in the capture file.
  std::fflush(stdout);
  std::string name = temporary_directory() + "/bitplot-capture-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0)
    throw std::runtime_error("cannot make a file in " + temporary_directory());
  // Descriptor 1 itself is redirected, so output that bypasses stdio is captured too; saved
  // remembers where it pointed.
  int saved = dup(1);
  dup2(fd, 1);
  body();
  // Flushing has to come before descriptor 1 is restored, or the tail of the output would miss the
  // file.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(fd);
  std::string bytes = read_file(name);
  unlink(name.c_str());
  return bytes;
}

static bool is_black(char c) { return c == '1' || c == '#'; }

picture random_picture(int cols, int rows, double density,
                       std::mt19937& random) {
  std::bernoulli_distribution black(density);
  picture image(rows, std::string(cols, '.'));
  // Pixels are sampled row by row from the caller's generator, so the same seed, size and density
  // repeat the same picture.
  for (auto& row : image)
    for (char& c : row)
      c = black(random) ? '#' : '.';
  return image;
}

std::string pbm_raw(const picture& rows, int pad_bit) {
  // The first row sets the width for all, so rows must be equally long; an empty picture gets the
  // size 0 0.
  int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  std::string out = "P4\n" + std::to_string(cols) + " " +
                    std::to_string(rows.size()) + "\n";
  for (const std::string& row : rows) {
    // Rounds up to whole bytes: 10 columns take 2 bytes, the last 6 bits being padding.
    for (int byte = 0; byte < (cols + 7) / 8; ++byte) {
      int value = 0;
      for (int bit = 0; bit < 8; ++bit) {
        int c = byte * 8 + bit;
        int pixel = c < cols ? is_black(row[c]) : pad_bit;
        // The leftmost pixel takes the highest bit: "#.#" gives A0 with pad_bit 0 and BF with
        // pad_bit 1.
        value |= pixel << (7 - bit);
      }
      out += static_cast<char>(value);
    }
  }
  return out;
}

std::string pbm_plain(const picture& rows) {
  int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  std::string out = "P1\n" + std::to_string(cols) + " " +
                    std::to_string(rows.size()) + "\n";
  for (const std::string& row : rows) {
    for (char c : row)
      out += is_black(c) ? '1' : '0';
    out += '\n';
  }
  return out;
}

std::string word_bytes(int value) {
  std::string out;
  // Low byte first, and only 16 bits are kept: 300 (0x012C) becomes 2C 01, and -1 becomes FF FF.
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
  return out;
}

std::string space_bytes(int x0, int y0, int x1, int y1) {
  return "s" + word_bytes(x0) + word_bytes(y0) + word_bytes(x1) +
         word_bytes(y1);
}

std::string point_bytes(int x, int y) {
  return "p" + word_bytes(x) + word_bytes(y);
}

std::string line_bytes(int x0, int y0, int x1, int y1) {
  return "l" + word_bytes(x0) + word_bytes(y0) + word_bytes(x1) +
         word_bytes(y1);
}

std::string runs_pixel_by_pixel(const picture& rows) {
  std::string stream;
  int height = static_cast<int>(rows.size());
  for (int r = 0; r < height; ++r) {
    // Rows are stored top first but y counts up from the bottom: of 3 rows, row 0 has y = 2.
    int y = height - 1 - r;
    int cols = static_cast<int>(rows[r].size());
    // The body advances c itself, by one over white or past a whole run. "##.#" gives a line from
    // 0 to 1, then a point at 3.
    for (int c = 0; c < cols;) {
      if (!is_black(rows[r][c])) {
        ++c;
        continue;
      }
      int last = c;
      while (last + 1 < cols && is_black(rows[r][last + 1]))
        ++last;
      stream += last == c ? point_bytes(c, y) : line_bytes(c, y, last, y);
      c = last + 1;
    }
  }
  return stream;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, because a byte of 0x80 or more in a signed char would turn into a negative index
  // into digits.
  for (unsigned char b : bytes) {
    if (!out.empty())
      out += ' ';
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

scratch_dir::scratch_dir() {
  std::string name = temporary_directory() + "/bitplot-test-XXXXXX";
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot make a directory in " + temporary_directory());
  // Set only on success; when the constructor throws, the destructor does not run and nothing is
  // removed.
  path_ = name;
}

scratch_dir::~scratch_dir() {
  // Permissions come back first, since rm cannot empty a directory that a test made unwritable.
  std::string command = "chmod -R u+rwx '" + path_ + "' && rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::string scratch_dir::write(const std::string& name,
                               const std::string& bytes) const {
  std::string full = path_ + "/" + name;
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  if (!out)
    throw std::runtime_error("cannot write " + full);
  return full;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that cannot be opened raises no error and reads as an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

run_result run_shell(const scratch_dir& dir, const std::string& command,
                     const std::string& input) {
  std::string in = dir.write(".stdin", input);
  std::string out = dir.path() + "/.stdout";
  std::string err = dir.path() + "/.stderr";
  // The braces make the redirections cover the whole command, even several joined by semicolons.
  // Files rather than pipes let the parent simply wait, with no pipe to fill up and block the
  // child.
  std::string line = "cd '" + dir.path() + "' && { " + command + "; } < '" +
                     in + "' > '" + out + "' 2> '" + err + "'";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork failed");
  if (child == 0) {
    reset_child_environment();
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    // _exit skips the exit handlers and stdio buffers copied from the parent; 127 is also the
    // shell's status for a command not found.
    _exit(127);
  }
  int raw = 0;
  if (waitpid(child, &raw, 0) != child)
    throw std::runtime_error("waitpid failed");
  run_result result;
  if (WIFEXITED(raw))
    result.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw))
    result.status = 128 + WTERMSIG(raw);
  else
    result.status = -1;
  result.out = read_file(out);
  result.err = read_file(err);
  return result;
}

run_result run_in_terminal(const scratch_dir& dir, const std::string& command) {
  std::fflush(nullptr);
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0)
    throw std::runtime_error("forkpty failed");
  if (child == 0) {
    reset_child_environment();
    if (chdir(dir.path().c_str()) != 0)
      _exit(127);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The terminal's side reads EIO once every process has closed it. A
  // run that hangs is ended by ctest's TIMEOUT, not by a deadline here that
  // a loaded machine could miss.
  run_result result{-1, "", ""};
  char buffer[4096];
  pollfd ready{terminal, POLLIN, 0};
  // Hang-up wakes poll as well; the read then fails or returns 0 and ends the loop. Draining
  // before waitpid matters, as a child facing a full terminal buffer would never exit.
  while (poll(&ready, 1, -1) > 0) {
    ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0)
      break;
    // Standard error arrives here too, mixed with standard output, so err stays empty.
    result.out.append(buffer, static_cast<size_t>(got));
  }
  close(terminal);
  int raw = 0;
  if (waitpid(child, &raw, 0) == child)
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return result;
}

std::string bitplot_command() {
  std::string command = "'";
  command += BITPLOT_PATH;
  command += "'";
  return command;
}

std::string limit_memory(int mebibytes) {
#if defined(BITPLOT_SANITIZED)
  (void)mebibytes;
  return "";
#else
  // ulimit -v counts KiB: 64 gives "ulimit -v 65536; ". The limit holds for that shell and
  // whatever it starts afterwards.
  return "ulimit -v " + std::to_string(mebibytes * 1024) + "; ";
#endif
}

namespace {

// Whether the ELF image asks for the dynamic loader: has a PT_INTERP.
template <typename header, typename segment>
bool asks_for_a_loader(const std::string& image) {
  header h;
  if (image.size() < sizeof h)
    return false;
  // Copied out because the string's bytes need not be aligned for the header type.
  std::memcpy(&h, image.data(), sizeof h);
  for (int i = 0; i < h.e_phnum; ++i) {
    segment s;
    // Entries are e_phentsize apart as the file states: with e_phoff 64 and size 56, entry 2
    // starts at 176. A table running past the end of the image gives false.
    std::size_t at = h.e_phoff + static_cast<std::size_t>(i) * h.e_phentsize;
    if (at + sizeof s > image.size())
      return false;
    std::memcpy(&s, image.data() + at, sizeof s);
    if (s.p_type == PT_INTERP)
      return true;
  }
  return false;
}

}  // namespace

bool is_dynamic(const std::string& path) {
  std::string image = read_file(path);
  // The class byte must exist before it is read; an unreadable file arrives empty and gives false.
  if (image.size() <= EI_CLASS)
    return false;
  // Field widths and offsets differ between the two classes, so this byte picks the structures to
  // read with.
  return image[EI_CLASS] == ELFCLASS64 ? asks_for_a_loader<Elf64_Ehdr, Elf64_Phdr>(image)
                                       : asks_for_a_loader<Elf32_Ehdr, Elf32_Phdr>(image);
}
