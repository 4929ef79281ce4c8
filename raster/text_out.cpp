// SPDX-License-Identifier: MIT
// Text for the user, and on Windows the UTF-16 the system speaks.
#include "raster/text_out.h"

#if defined(_WIN32)
#include <cstdlib>
#include <cstring>
#include <io.h>
#include <windows.h>

// The console behind out, or null when out is a file or a pipe.
static HANDLE console_of(FILE* out) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
    return nullptr;
  return handle;
}

// The length of the longest prefix of the n UTF-8 bytes at text, at most
// limit bytes, that ends on a character's boundary.
static size_t whole_characters(const char* text, size_t n, size_t limit) {
  if (n <= limit)
    return n;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
    --limit;
  return limit;
}

// To a file or a pipe, each line end is CR LF, as in every Windows
// program's text; the streams are binary, so it is written here.
static void put_crlf_text(FILE* out, const char* text) {
  for (const char* line = text; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
    std::fwrite(line, 1, length, out);
    if (end == nullptr)
      return;
    std::fputs("\r\n", out);
    line = end + 1;
  }
}

void pm_put_text(FILE* out, const char* text) {
  HANDLE console = console_of(out);
  if (console == nullptr) {
    put_crlf_text(out, text);
    return;
  }
  std::fflush(out);
  static wchar_t wide[4096];
  size_t left = std::strlen(text);
  while (left > 0) {
    size_t bytes = whole_characters(text, left, sizeof wide / sizeof wide[0]);
    int count = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes), wide,
                                    sizeof wide / sizeof wide[0]);
    DWORD written = 0;
    WriteConsoleW(console, wide, static_cast<DWORD>(count), &written, nullptr);
    text += bytes;
    left -= bytes;
  }
}

// _isatty is true of NUL too, which is no console.
bool pm_is_terminal(FILE* out) { return console_of(out) != nullptr; }

wchar_t* pm_wide_name(const char* name) {
  int count = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  wchar_t* wide = count > 0 ? static_cast<wchar_t*>(std::malloc(count * sizeof(wchar_t)))
                            : nullptr;
  if (wide != nullptr && MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, count) != count) {
    std::free(wide);
    wide = nullptr;
  }
  return wide;
}
#else
#include <unistd.h>

void pm_put_text(FILE* out, const char* text) { std::fputs(text, out); }

bool pm_is_terminal(FILE* out) { return isatty(fileno(out)) == 1; }
#endif
