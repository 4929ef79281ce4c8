// SPDX-License-Identifier: MIT
// How the raster layer names the program in its messages.
#ifndef BITPLOT_RASTER_REPORT_H
#define BITPLOT_RASTER_REPORT_H

#include <cstdio>

// Records the last path component of argv0 as the program's name; a null
// or empty argv0 leaves the name "bitplot".
void pm_set_program_name(const char* argv0);

const char* pm_program_name();

// Writes "usage: prog synopsis" and a line end to out.
void pm_print_usage(FILE* out, const char* synopsis);

// Reports "prog: where: what" on standard error and exits 1.
[[noreturn]] void pm_fail(const char* where, const char* what);

#endif
