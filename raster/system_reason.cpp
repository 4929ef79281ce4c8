// SPDX-License-Identifier: MIT
// Why a system call failed, in the system's own words.
#include "raster/system_reason.h"

#include <cerrno>
#include <cstring>
#if defined(_WIN32)
#include <cstdio>
#include <windows.h>

const char* pm_windows_reason(unsigned long code) {
  static wchar_t wide[1024];
  static char text[3 * 1024 + 1];
  // Language 0 is the user's language, falling back as the system does.
  // The width flag turns the text's own line breaks into blanks, for a
  // message is one line.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                    FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                nullptr, code, 0, wide, sizeof wide / sizeof wide[0], nullptr);
  for (DWORD i = 0; i < length; ++i)
    if (wide[i] < 0x20)
      wide[i] = L' ';
  // The message goes on after it: no closing blank, period or ideographic
  // full stop.
  while (length > 0 && (wide[length - 1] == L' ' || wide[length - 1] == L'.' ||
                        wide[length - 1] == 0x3002))
    --length;
  int bytes = length > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text,
                                               sizeof text - 1, nullptr, nullptr)
                         : 0;
  if (bytes <= 0) {
    std::snprintf(text, sizeof text, "system error %lu", code);
    return text;
  }
  text[bytes] = '\0';
  return text;
}

const char* pm_system_reason() {
  DWORD code = GetLastError();
  if (code != ERROR_SUCCESS)
    return pm_windows_reason(code);
  return std::strerror(errno);
}
#else
const char* pm_system_reason() { return std::strerror(errno); }
#endif
