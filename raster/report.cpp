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
    program_name = name;
}

const char* pm_program_name() { return program_name.c_str(); }

void pm_print_usage(FILE* out, const char* synopsis) {
  std::fprintf(out, "usage: %s %s\n", pm_program_name(), synopsis);
}

void pm_usage(const char* synopsis) {
  pm_print_usage(stderr, synopsis);
  std::exit(EXIT_FAILURE);
}

void pm_fail(const char* where, const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", pm_program_name(), where, what);
  std::exit(EXIT_FAILURE);
}

void pm_flush_stdout() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout))
    return;
  // errno still holds the failed write's reason, unless something since has
  // cleared it.
  pm_fail("standard output", errno != 0 ? std::strerror(errno) : "write error");
}
