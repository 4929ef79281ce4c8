// SPDX-License-Identifier: MIT
// Opening and closing the image's input.
#include "raster/input.h"
#include "raster/report.h"
#include "raster/system_reason.h"
#include "raster/text_out.h"

#include "tool/raster.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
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
// Said of a folder, which Windows refuses to open as a file with only
// "Access is denied".
static const char folder_reason[] = "a folder, not a file";

// What Windows said when a file would not open, in its own words, or in
// words of ours where its own would mislead or say too little, short
// enough for a console line.
static const char* open_failure(const wchar_t* wide, DWORD error) {
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return folder_reason;
  switch (error) {
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return "the file is in use by another program";
  case ERROR_INVALID_NAME:
    return "no name may hold < > : \" | ? * or control codes";
  default:
    return pm_windows_reason(error);
  }
}

// Whether the last component of name, its extension aside, is one of the
// device names Windows reserves in every folder.
static bool is_device_name(const char* name) {
  const char* base = name;
  for (const char* p = name; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\' || *p == ':')
      base = p + 1;
  size_t length = std::strcspn(base, ".");
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : devices)
    if (length == 3 && _strnicmp(base, device, 3) == 0)
      return true;
  return length == 4 && (_strnicmp(base, "COM", 3) == 0 || _strnicmp(base, "LPT", 3) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

static const char device_reason[] = "a device name, like CON or NUL, not a file";

// Ends the run when name holds a wildcard that matches no file: the
// start-up leaves such a pattern as it was typed, and Windows forbids * and
// ? in names, so it was meant as a wildcard. A pattern that does match
// (one the start-up was not given to expand) is left to the open.
static void check_unmatched_wildcard(const char* name, const wchar_t* wide) {
  if (std::strpbrk(name, "*?") == nullptr)
    return;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide, &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return;
  }
  pm_message(stderr, "%s: no file matches %s\n", pm_program_name(), pm_printable(name));
  std::exit(EXIT_FAILURE);
}

// Names are UTF-8 here and UTF-16 to the system: the narrow fopen would
// read them in the ANSI code page and lose what it cannot spell.
static FILE* open_for_reading(const char* name) {
  wchar_t* wide = pm_wide_name(name);
  if (wide == nullptr)
    pm_fail(name, "out of memory");
  FILE* in = _wfopen(wide, L"rb");
  if (in == nullptr) {
    DWORD error = GetLastError();
    check_unmatched_wildcard(name, wide);
    pm_fail(name, is_device_name(name) ? device_reason : open_failure(wide, error));
  }
  std::free(wide);
  // A device name (CON, NUL, COM1, ...) opens whatever folder it is in.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)))) == FILE_TYPE_CHAR)
    pm_fail(name, device_reason);
  return in;
}
#else
static FILE* open_for_reading(const char* name) {
  FILE* in = std::fopen(name, "rb");
  if (in == nullptr)
    pm_fail(name, std::strerror(errno));
  return in;
}
#endif

FILE* pm_openr(const char* name) {
  if (std::strcmp(name, "-") == 0)
    return stdin;
  // The system's reason for "" would read as if a name were missing from
  // the message itself.
  if (name[0] == '\0')
    pm_fail("\"\"", "the file name is empty");
  FILE* in = open_for_reading(name);
  // Some systems open a directory for reading; say what it is now rather
  // than report a puzzling read error later.
  struct stat st;
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode))
#if defined(_WIN32)
    pm_fail(name, folder_reason);
#else
    pm_fail(name, std::strerror(EISDIR));
#endif
  opened_stream = in;
  opened_name = name;
  return in;
}

void pm_check_output() {
  if (!pm_is_terminal(stdout))
    return;
#if defined(_WIN32)
  // Short enough for the line of a console 80 columns wide.
  pm_message(stderr, "%s: standard output is the console: redirect it to a file "
             "(> image.plot)\n", pm_program_name());
#else
  pm_message(stderr, "%s: standard output is a terminal: redirect it to a file "
             "or a plot filter\n", pm_program_name());
#endif
  std::exit(EXIT_FAILURE);
}

void pm_close(FILE* in) {
  if (in != stdin)
    std::fclose(in);
#if defined(_WIN32)
  // The stream's writes come next: a write that fails in the C runtime
  // alone must not be blamed on the error the read left, such as the end
  // of a pipe.
  SetLastError(ERROR_SUCCESS);
#endif
}
