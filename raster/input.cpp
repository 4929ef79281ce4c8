// SPDX-License-Identifier: MIT
// Opening and closing the image's input.
#include "raster/input.h"
#include "raster/report.h"
#include "raster/text_out.h"

#include "tool/raster.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Not every C runtime defines the test (Microsoft's has only the bits).
#if !defined(S_ISDIR)
#define S_ISDIR(mode) (((mode) & S_IFMT) == S_IFDIR)
#endif

// A run reads one image, so one stream and its name are all there is to
// remember. The name is the caller's own string, which outlives the run,
// so that keeping it costs no allocation.
static FILE* opened_stream = nullptr;
static const char* opened_name = nullptr;

const char* pm_input_name(FILE* in) {
  if (in != nullptr && in == opened_stream)
    return opened_name;
  return "standard input";
}

#if defined(_WIN32)
// Names are UTF-8 here and UTF-16 to the system: the narrow fopen would
// read them in the ANSI code page and lose what it cannot spell.
static FILE* open_for_reading(const char* name) {
  wchar_t* wide = pm_wide_name(name);
  if (wide == nullptr)
    pm_fail(name, "out of memory");
  FILE* in = _wfopen(wide, L"rb");
  int error = errno;
  std::free(wide);
  errno = error;
  return in;
}
#else
static FILE* open_for_reading(const char* name) { return std::fopen(name, "rb"); }
#endif

FILE* pm_openr(const char* name) {
  if (std::strcmp(name, "-") == 0)
    return stdin;
  FILE* in = open_for_reading(name);
  if (in == nullptr)
    pm_fail(name, std::strerror(errno));
  // Some systems open a directory for reading; say what it is now rather
  // than report a puzzling read error later.
  struct stat st;
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode))
    pm_fail(name, std::strerror(EISDIR));
  opened_stream = in;
  opened_name = name;
  return in;
}

void pm_check_output() {
  if (!pm_is_terminal(stdout))
    return;
  pm_message(stderr, "%s: standard output is a terminal: redirect it to a file "
             "or a plot filter\n", pm_program_name());
  std::exit(EXIT_FAILURE);
}

void pm_close(FILE* in) {
  if (in == stdin)
    return;
  std::fclose(in);
}
