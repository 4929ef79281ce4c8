// SPDX-License-Identifier: MIT
// The small differences between Windows and the other systems that shared
// code asks about, so that it reads the same on both.
#ifndef BITPLOT_RASTER_PLATFORM_H
#define BITPLOT_RASTER_PLATFORM_H

#include <cstdio>

#if defined(_WIN32)
inline constexpr bool pm_windows = true;
#else
inline constexpr bool pm_windows = false;
#endif

// The next byte of in, or EOF, without the stream's lock: the program has
// a single thread, and the header and plain rasters are read a byte at a
// time.
inline int pm_getc_unlocked(FILE* in) {
#if defined(_WIN32)
  return _getc_nolock(in);
#else
  return getc_unlocked(in);
#endif
}

// Whether c ends a folder's part of a path: Windows takes '\' and a
// drive's ':' as well as '/'.
inline bool pm_is_path_separator(char c) {
  return c == '/' || (pm_windows && (c == '\\' || c == ':'));
}

#endif
