// SPDX-License-Identifier: MIT
// The raster layer's messages: the program's name, names made printable,
// the usage line, and failures reported in one line before the exit.
// Nothing here allocates memory, so that running out of it can still be
// reported.
#ifndef BITPLOT_RASTER_REPORT_H
#define BITPLOT_RASTER_REPORT_H

#include <cstdio>

// text as a message may show it, so that a name can neither break the
// message's one line nor send the terminal a control sequence: every byte
// below 0x20, 0x7F (DEL), the UTF-8 forms of the C1 controls U+0080 to
// U+009F (0xC2 0x80 to 0xC2 0x9F) and any byte from 0x80 to 0x9F that is
// not part of a valid UTF-8 sequence are shown as \xHH. Everything else,
// other UTF-8 among it, stays as it is. The result lies in a static buffer
// that the next call overwrites; a text too long for it ends in "...".
const char* pm_printable(const char* text);

// Records the last path component of argv0, made printable, as the
// program's name; a null or empty argv0 leaves the name "bitplot".
void pm_set_program_name(const char* argv0);

const char* pm_program_name();

// Writes the text that format and its arguments make to out, through
// pm_put_text; texts past 16 KiB are cut short.
void pm_message(FILE* out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Writes "usage: prog synopsis" and a line end to out.
void pm_print_usage(FILE* out, const char* synopsis);

// Reports "prog: where: what" on standard error, where made printable, and
// exits 1.
[[noreturn]] void pm_fail(const char* where, const char* what);

#endif
