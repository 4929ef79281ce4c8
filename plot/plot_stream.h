// SPDX-License-Identifier: MIT
// The plot stream: Unix plot(5) commands written to standard output's
// stdio stream, and the scan that turns a bitmap into them.
//
// A coordinate goes out as a two-byte word: the low 8 bits first, then bits
// 8 to 15 of its two's-complement value. Higher bits are dropped, so only
// -32768..32767 survive a round trip; callers keep coordinates in range.
// No byte is held here past its command: standard output's buffer is the
// only one between commands. The Windows program (msvcrt) lays a command's
// at most 9 bytes out first and puts them into that buffer together where
// they fit (see plot_writer.h); everywhere else each byte goes in as it is
// made. The commands leave write failures for the caller to find with
// ferror(stdout); the scan stops at the first.
//
// The four commands are static inline, defined in plot_writer.h (included
// at the end), so that the scan's calls to them are inlined without
// link-time optimisation.
#ifndef BITPLOT_PLOT_PLOT_STREAM_H
#define BITPLOT_PLOT_PLOT_STREAM_H

// Writes the low 16 bits of value, low byte first.
static inline void plot_word(int value);

// Writes the space command "s": the plotting area from the lower-left
// corner (x0, y0) to the upper-right corner (x1, y1). 9 bytes.
static inline void plot_space(int x0, int y0, int x1, int y1);

// Writes the point command "p" at (x, y). 5 bytes.
static inline void plot_point(int x, int y);

// Writes the line command "l" from (x0, y0) to (x1, y1). 9 bytes.
static inline void plot_line(int x0, int y0, int x1, int y1);

// Writes one command per maximal run of black pixels (byte 1) in row `row`
// of `image`, left to right: a point for a run of one pixel, otherwise a
// line from its first to its last pixel. Row 0 is the top of the image and
// lands on y = rows - 1, so the bottom row lies on y = 0. Pixel bytes must
// be 0 or 1. Stops after the first command during which a write to standard
// output failed, leaving the failure for the caller to report.
void plot_row_runs(const unsigned char* const* image, int row, int cols,
                   int rows);

// plot_row_runs for every row from the top (row 0) to the bottom, up to the
// first failed write.
void plot_image_runs(const unsigned char* const* image, int cols, int rows);

#include "plot/plot_writer.h"

#endif
