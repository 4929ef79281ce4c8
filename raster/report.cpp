// SPDX-License-Identifier: MIT
// Messages on standard error and the exits that follow them.
#include "raster/report.h"

#include "tool/raster.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

static std::string program_name = "bitplot";

static bool is_path_separator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

std::string pm_escaped_byte(unsigned char c) {
  static const char hex[] = "0123456789abcdef";
  std::string shown = "\\x";
  shown += hex[c >> 4];
  shown += hex[c & 0xF];
  return shown;
}

std::string pm_printable(const char* text) {
  std::string shown;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F)
      shown += pm_escaped_byte(c);
    else
      shown += static_cast<char>(c);
  }
  return shown;
}

void pm_set_program_name(const char* argv0) {
  if (argv0 == nullptr || argv0[0] == '\0')
    return;
  const char* base = argv0;
  for (const char* p = argv0; *p != '\0'; ++p)
    if (is_path_separator(*p))
      base = p + 1;
  std::string name = base;
#if defined(_WIN32)
  // Windows hands over the file name with its ending; the command is "bitplot".
  if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0)
    name.resize(name.size() - 4);
#endif
  if (!name.empty())
    program_name = pm_printable(name.c_str());
}

const char* pm_program_name() { return program_name.c_str(); }

void pm_print_usage(FILE* out, const char* synopsis) {
  std::fprintf(out, "usage: %s %s\n", pm_program_name(), synopsis);
}

void pm_usage(const char* synopsis) {
  pm_print_usage(stderr, synopsis);
  std::exit(EXIT_FAILURE);
}

// "prog: where: what" on standard error.
static void print_failure(const char* where, const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", pm_program_name(),
               pm_printable(where).c_str(), what);
}

void pm_fail(const char* where, const char* what) {
  print_failure(where, what);
  std::exit(EXIT_FAILURE);
}

void pm_flush_stdout() {
  // After a failed write the buffer holds bytes that belong after the hole
  // it left: flushing them would hand a reader a stream that is not a
  // prefix of the right one. So a failure seen before the flush is not
  // flushed, and the exit below skips the flush at the end of the process.
  if (!std::ferror(stdout) && std::fflush(stdout) == 0)
    return;
  // errno still holds the failed write's reason, unless something since has
  // cleared it.
  print_failure("standard output",
                errno != 0 ? std::strerror(errno) : "write error");
  std::_Exit(EXIT_FAILURE);
}
