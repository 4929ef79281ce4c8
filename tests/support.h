// SPDX-License-Identifier: MIT
// Helpers shared by the tests: capturing standard output, building images
// and streams, and running the real binary.
#ifndef BITPLOT_TESTS_SUPPORT_H
#define BITPLOT_TESTS_SUPPORT_H

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

// A bitmap as the tests write it: rows of '0'/'1' or '.'/'#' characters,
// top row first. '#' and '1' are black.
using picture = std::vector<std::string>;

// Whatever body() writes to standard output, as bytes.
std::string capture_stdout(const std::function<void()>& body);

// A cols x rows picture whose pixels are black with the given probability.
picture random_picture(int cols, int rows, double density,
                       std::mt19937& random);

// The same picture in raw and plain PBM spelling. Raw padding bits are set
// to pad_bit (0 or 1).
std::string pbm_raw(const picture& rows, int pad_bit = 0);
std::string pbm_plain(const picture& rows);

// Expected command bytes, spelled out independently of the writer.
std::string word_bytes(int value);
std::string space_bytes(int x0, int y0, int x1, int y1);
std::string point_bytes(int x, int y);
std::string line_bytes(int x0, int y0, int x1, int y1);

// The point and line commands of every run of a picture, found one pixel
// at a time, the plain way, independently of the scanner.
std::string runs_pixel_by_pixel(const picture& rows);

// Bytes as "73 00 0a ..." for readable failure messages.
std::string hex(const std::string& bytes);

// The directory for scratch files: the caller's TMPDIR, else /tmp.
std::string temporary_directory();

// An empty file in temporary_directory(), open for reading and writing and
// gone when closed. Throws when none can be made.
FILE* temporary_file();

// A fresh directory, removed with everything in it at the end of scope.
class scratch_dir {
public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::string& path() const { return path_; }
  // Writes bytes to name inside the directory and returns its full path.
  std::string write(const std::string& name, const std::string& bytes) const;

private:
  std::string path_;
};

std::string read_file(const std::string& path);

// Whether the ELF program at path asks for the dynamic loader, which alone
// can preload a library into it and sets the C library up before the
// program's entry: a static program has neither.
bool is_dynamic(const std::string& path);

struct run_result {
  int status;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

// For a child process, whatever the test was started with: SIGPIPE and
// every other signal at its default and unblocked, umask 022, the C locale,
// and TMPDIR set to temporary_directory().
// A shell cannot undo a signal that was ignored when it started, so this
// must happen before the exec.
void reset_child_environment();

// "" when program is on the PATH, else a reason to skip naming the Debian
// package that brings it.
std::string missing_program(const std::string& program,
                            const std::string& package);

// Runs a /bin/sh command line inside dir, in a child whose environment
// reset_child_environment made, with input on standard input and
// collects its standard output and standard error.
run_result run_shell(const scratch_dir& dir, const std::string& command,
                     const std::string& input = "");

// "" when a pseudo-terminal can be opened, else a reason to skip: a build
// chroot without /dev/pts has none.
std::string missing_terminal();

// Runs a /bin/sh command line inside dir with a terminal of its own as
// standard input, output and error, and collects what reaches the
// terminal (as out) until no process has it open any more: a process that
// writes to it late, as wine's console host may after the program it
// serves has ended, is read to its end.
run_result run_in_terminal(const scratch_dir& dir, const std::string& command);

// The path of the bitplot binary under test, quoted for the shell.
std::string bitplot_command();

// A shell prefix that caps the address space of what follows at mebibytes
// MiB. Under AddressSanitizer, which reserves terabytes of shadow memory, the
// cap cannot apply and the prefix is empty.
std::string limit_memory(int mebibytes);

#endif
