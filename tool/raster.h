// SPDX-License-Identifier: MIT
// The raster operations the converter calls. None of them returns on
// failure: each reports "prog: where: what" on standard error and ends the
// process with status 1, so their results need no check.
#ifndef BITPLOT_TOOL_RASTER_H
#define BITPLOT_TOOL_RASTER_H

#include <cstdio>

// The operand synopsis, of the usage line and of --help.
inline constexpr char bitplot_synopsis[] = "[pbmfile]";

// Takes the options it owns out of the command line, closing argv up in
// place and lowering *argcp: -h and --help (help, exit 0), --version
// (exit 0) and "--" (end of options). Any other argument that starts with
// '-' before "--", except "-" alone, is an unknown option (exit 1). On
// Windows /? and -? are the help too, and before "--" an argument that
// starts with '/' and names no existing file or folder is an invalid
// switch (exit 1).
// Records the program's name, the last path component of argv[0].
void pbm_init(int* argcp, char** argv);

// Prints "usage: prog synopsis" on standard error and exits 1. On Windows,
// after more than one operand, a line before it says how many were given
// and what likely made them several: a wildcard, named as typed; the
// parts of a name with blanks, the name quoted; or else the operands.
[[noreturn]] void pm_usage(const char* synopsis);

// Opens name for reading in binary mode; "-" is standard input. A file that
// cannot be opened, or is a directory, ends the run with the system's reason;
// an empty name, with one that says it is empty. On Windows a name with a
// wildcard that matches nothing ends it with "prog: no file matches name".
// Messages about the input name it by this very string, which must stay
// valid for the run (the command line's strings do).
FILE* pm_openr(const char* name);

// Decodes the whole first PBM image of in (plain or raw) into *colsp x
// *rowsp pixel bytes, 0 white and 1 black, reached through a table of row
// pointers; the rows' memory is taken a block of rows at a time as the
// raster is read. Any malformed, truncated or unreadable input ends the
// run, as does memory that runs out or a side longer than 32768 pixels,
// past what plot coordinates can reach; that is refused before the raster
// is read.
unsigned char** pbm_readpbm(FILE* in, int* colsp, int* rowsp);

// Ends the run when standard output is a terminal ("prog: standard output
// is a terminal: ...", on Windows "... is the console: ..."): the stream
// is binary, and its bytes can spell escape sequences that reset or
// reprogram it.
void pm_check_output();

// Closes a stream from pm_openr; standard input is left open. On Windows
// it clears the last error, which the stream's writes follow.
void pm_close(FILE* in);

// Flushes standard output. If that or any earlier write to it failed,
// reports "prog: standard output: reason" and exits 1 without writing
// another byte there, so that what a reader got is a prefix of the stream.
void pm_flush_stdout();

#endif
