// SPDX-License-Identifier: MIT
// Byte layout of the plot(5) commands this tool emits.
#include "plot/plot_stream.h"

#include "plot/plot_out.h"

#include <cstdio>

#if defined(_WIN32)
FILE* const plot_stdout = stdout;
#endif

// One byte to a stream. The unlocked form skips a lock per byte; the
// process has a single thread.
#if defined(_WIN32)
#define plot_putc(c, out) _putc_nolock((c), (out))
#else
#define plot_putc(c, out) putc_unlocked((c), (out))
#endif

// Each command reads stdout once: a byte store could alias the global, so
// the compiler would otherwise reload it for every byte.
static inline void put_word(int value, FILE* out) {
  // Work on the unsigned form: shifting a negative int is not portable.
  unsigned int bits = static_cast<unsigned int>(value);
  plot_putc(static_cast<int>(bits & 0xFFu), out);
  plot_putc(static_cast<int>((bits >> 8) & 0xFFu), out);
}

void plot_word(int value) { put_word(value, plot_stdout); }

// The layout shared by space and line: a letter and two corners.
static inline void put_two_corners(int letter, int x0, int y0, int x1,
                                   int y1) {
  FILE* out = plot_stdout;
  plot_putc(letter, out);
  put_word(x0, out);
  put_word(y0, out);
  put_word(x1, out);
  put_word(y1, out);
}

void plot_space(int x0, int y0, int x1, int y1) {
  put_two_corners('s', x0, y0, x1, y1);
}

void plot_point(int x, int y) {
  FILE* out = plot_stdout;
  plot_putc('p', out);
  put_word(x, out);
  put_word(y, out);
}

void plot_line(int x0, int y0, int x1, int y1) {
  put_two_corners('l', x0, y0, x1, y1);
}
