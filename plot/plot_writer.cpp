// Byte layout of the plot(5) commands this tool emits.
#include "plot/plot_stream.h"

#include <cstdio>

// One byte to standard output. The unlocked form skips a lock per byte; the
// process has a single thread.
#if defined(_WIN32)
#define plot_putc(c) putchar(c)
#else
#define plot_putc(c) putchar_unlocked(c)
#endif

void plot_word(int value) {
  // Work on the unsigned form: shifting a negative int is not portable.
  unsigned int bits = static_cast<unsigned int>(value);
  plot_putc(static_cast<int>(bits & 0xFFu));
  plot_putc(static_cast<int>((bits >> 8) & 0xFFu));
}

void plot_space(int x0, int y0, int x1, int y1) {
  plot_putc('s');
  plot_word(x0);
  plot_word(y0);
  plot_word(x1);
  plot_word(y1);
}

void plot_point(int x, int y) {
  plot_putc('p');
  plot_word(x);
  plot_word(y);
}

void plot_line(int x0, int y0, int x1, int y1) {
  plot_putc('l');
  plot_word(x0);
  plot_word(y0);
  plot_word(x1);
  plot_word(y1);
}
