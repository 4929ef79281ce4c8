// SPDX-License-Identifier: MIT
// The Windows start-up: binary streams, and the command line taken as the
// system holds it, in UTF-16, so that any file name survives. It is handed
// on as UTF-8, which the raster layer turns back into UTF-16 to open the
// file and to write to a console.
#include "tool/start.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <windows.h>

// MinGW's start-up expands wildcards in the command line when this is set,
// as a Unix shell would have done; with wmain it matches UTF-16 names.
extern "C" {
int _dowildcard = -1;
}

// The stream is binary: a 0x0A coordinate byte must not become 0x0D 0x0A.
static void set_binary_streams() {
  _fmode = _O_BINARY;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// Too early for the raster layer's messages: written here, with the CR LF
// of Windows text.
[[noreturn]] static void no_memory() {
  std::fputs("bitplot: command line: out of memory\r\n", stderr);
  std::exit(EXIT_FAILURE);
}

// text in UTF-8, in memory that lasts the run; an unpaired surrogate
// becomes U+FFFD.
static char* utf8_of(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  char* utf8 = size > 0 ? static_cast<char*>(std::malloc(size)) : nullptr;
  if (utf8 == nullptr ||
      WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, nullptr, nullptr) != size)
    no_memory();
  return utf8;
}

extern "C" int wmain(int argc, wchar_t** wargv) {
  set_binary_streams();
  char** argv = static_cast<char**>(std::calloc(static_cast<size_t>(argc) + 1, sizeof(char*)));
  if (argv == nullptr)
    no_memory();
  for (int i = 0; i < argc; ++i)
    argv[i] = utf8_of(wargv[i]);
  bitplot_run(argc, argv);
}
