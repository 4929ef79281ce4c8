// SPDX-License-Identifier: MIT
// Opening and closing the image's input.
#include "raster/input.h"
#include "raster/report.h"

#include "tool/raster.h"

#include <cerrno>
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

FILE* pm_openr(const char* name) {
  if (std::strcmp(name, "-") == 0)
    return stdin;
  FILE* in = std::fopen(name, "rb");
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

void pm_close(FILE* in) {
  if (in == stdin)
    return;
  std::fclose(in);
}
