// SPDX-License-Identifier: MIT
// Text for the user: help, usage lines and messages, in UTF-8.
#ifndef BITPLOT_RASTER_TEXT_OUT_H
#define BITPLOT_RASTER_TEXT_OUT_H

#include <cstdio>

// Writes the UTF-8 text to out. On Windows, where out is a console, the
// text goes to it as UTF-16, which every console shows whatever its code
// page; to a file or a pipe it goes as the UTF-8 bytes themselves, each
// line end as CR LF.
// Allocates nothing: texts longer than 4096 characters are written in
// pieces.
void pm_put_text(FILE* out, const char* text);

// Whether out is a terminal (on Windows, a console window).
bool pm_is_terminal(FILE* out);

#if defined(_WIN32)
// name, a UTF-8 string, in UTF-16 for the system's wide calls, in memory
// that lasts the run; null when memory runs out.
wchar_t* pm_wide_name(const char* name);
#endif

#endif
