// SPDX-License-Identifier: MIT
// Messages on standard error and the exits that follow them.
#include "raster/report.h"
#include "raster/byte_text.h"
#include "raster/platform.h"
#include "raster/system_reason.h"
#include "raster/text_out.h"

#include "sandbox/sandbox.h"
#include "tool/raster.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <windows.h>
#endif

// The name is kept in a buffer of its own: pm_printable's is reused.
static char program_name[256] = "bitplot";

// A C0 control, DEL, or a stray byte that a terminal may read as a C1
// control.
static bool is_control_byte(unsigned char c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

const char* pm_printable(const char* text) {
  // Room for a long path with every byte escaped, and the "..." of one
  // that does not fit.
  static char shown[4 * 4096 + 4];
  const size_t room = sizeof shown - 4;
  size_t n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != '\0') {
    int length = *p >= 0x80 ? pm_utf8_length(p) : 0;
    int bytes = length > 0 ? length : 1;
    // U+0080 to U+009F, spelt 0xC2 0x80 to 0xC2 0x9F, are C1 controls too.
    bool control = length == 2 ? p[0] == 0xC2 && p[1] <= 0x9F
                               : length == 0 && is_control_byte(*p);
    if (n + (control ? 4 * bytes : bytes) > room) {
      std::memcpy(shown + n, "...", 4);
      return shown;
    }
    for (int i = 0; i < bytes; ++i) {
      if (control) {
        pm_put_escaped_byte(shown + n, p[i]);
        n += 4;
      } else {
        shown[n++] = static_cast<char>(p[i]);
      }
    }
    p += bytes;
  }
  shown[n] = '\0';
  return shown;
}

void pm_set_program_name(const char* argv0) {
  if (argv0 == nullptr || argv0[0] == '\0')
    return;
  const char* base = argv0;
  for (const char* p = argv0; *p != '\0'; ++p)
    if (pm_is_path_separator(*p))
      base = p + 1;
  size_t length = std::strlen(base);
#if defined(_WIN32)
  // Windows hands over the file name with its ending; the command is "bitplot".
  if (length > 4 && _stricmp(base + length - 4, ".exe") == 0)
    length -= 4;
#endif
  if (length == 0)
    return;
  char name[sizeof program_name];
  if (length >= sizeof name)
    length = sizeof name - 1;
  std::memcpy(name, base, length);
  name[length] = '\0';
  std::snprintf(program_name, sizeof program_name, "%s", pm_printable(name));
}

const char* pm_program_name() { return program_name; }

void pm_message(FILE* out, const char* format, ...) {
  // Room for a printable name at its longest, and the words around it.
  static char text[4 * 4096 + 512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  pm_put_text(out, text);
}

void pm_print_usage(FILE* out, const char* synopsis) {
  pm_message(out, "usage: %s %s\n", pm_program_name(), synopsis);
}

// "prog: where: what" on standard error. A name that starts or ends with
// a blank is quoted, for the blank could not be seen otherwise: a name of
// one space would read as if the name were missing.
static void print_failure(const char* where, const char* what) {
  size_t length = std::strlen(where);
  bool quoted = length > 0 && (where[0] == ' ' || where[length - 1] == ' ');
  const char* quote = quoted ? "\"" : "";
  pm_message(stderr, "%s: %s%s%s: %s\n", pm_program_name(), quote, pm_printable(where), quote,
             what);
}

void pm_fail(const char* where, const char* what) {
  print_failure(where, what);
  std::exit(EXIT_FAILURE);
}

// Why the last write to standard output failed. errno still holds the
// reason, unless something since has cleared it; a refusal by the sandbox
// is named as such, for it is no fault of the output. On Windows the
// system's own error of the failed write is the reason, in its words: the
// C runtime turns a pipe whose reader has gone into EINVAL.
static const char* write_failure() {
  if (errno == pm_sandbox_refusal)
    return "the sandbox refused the write";
#if defined(_WIN32)
  if (GetLastError() != ERROR_SUCCESS)
    return pm_system_reason();
#endif
  return errno != 0 ? std::strerror(errno) : "write error";
}

void pm_flush_stdout() {
  // After a failed write the buffer holds bytes that belong after the hole
  // it left: flushing them would hand a reader a stream that is not a
  // prefix of the right one. So a failure seen before the flush is not
  // flushed, and the exit below skips the flush at the end of the process.
  if (!std::ferror(stdout) && std::fflush(stdout) == 0)
    return;
  print_failure("standard output", write_failure());
  std::_Exit(EXIT_FAILURE);
}
