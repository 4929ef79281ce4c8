// SPDX-License-Identifier: MIT
// How the raster layer names the program in its messages.
#ifndef BITPLOT_RASTER_REPORT_H
#define BITPLOT_RASTER_REPORT_H

#include <cstdio>
#include <string>

// text as a message may show it: every byte below 0x20 and 0x7F (DEL) as
// \xHH, so that a name can neither break the message's one line nor send
// the terminal a control sequence. Bytes from 0x80 up stay as they are,
// so UTF-8 names read as themselves.
std::string pm_printable(const char* text);

// The byte c as the four characters \xHH, in lower-case hex.
std::string pm_escaped_byte(unsigned char c);

// Records the last path component of argv0, made printable, as the
// program's name; a null or empty argv0 leaves the name "bitplot".
void pm_set_program_name(const char* argv0);

const char* pm_program_name();

// Writes "usage: prog synopsis" and a line end to out.
void pm_print_usage(FILE* out, const char* synopsis);

// Reports "prog: where: what" on standard error, where made printable, and
// exits 1.
[[noreturn]] void pm_fail(const char* where, const char* what);

#endif
