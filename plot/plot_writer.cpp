// SPDX-License-Identifier: MIT
// Byte layout of the plot(5) commands this tool emits.
#include "plot/plot_stream.h"

#include "plot/plot_out.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
FILE* const plot_stdout = stdout;
#endif

// The longest command: a letter and four words.
constexpr int most_bytes = 9;

// A command's bytes, laid out before they go to the stream.
struct command {
  unsigned char bytes[most_bytes];
  int length;
};

// Appends the low 16 bits of value, low byte first.
static inline void add_word(command& c, int value) {
  // Work on the unsigned form: shifting a negative int is not portable.
  unsigned int bits = static_cast<unsigned int>(value);
  c.bytes[c.length++] = static_cast<unsigned char>(bits & 0xFFu);
  c.bytes[c.length++] = static_cast<unsigned char>((bits >> 8) & 0xFFu);
}

// Writes a command to standard output, read once: a byte store could
// alias the global, so the compiler would otherwise reload it for every
// byte. The unlocked forms skip a lock per byte; the process has a single
// thread. msvcrt's _putc_nolock updates the stream's count and pointer in
// memory for every byte, so there a command that fits in the buffer goes
// in at once, as those bytes would, and only the others byte by byte.
static inline void put_command(const command& c) {
  FILE* out = plot_stdout;
#if defined(_WIN32) && !defined(_UCRT)
  if (out->_cnt >= c.length) {
    std::memcpy(out->_ptr, c.bytes, static_cast<size_t>(c.length));
    out->_ptr += c.length;
    out->_cnt -= c.length;
    return;
  }
  for (int i = 0; i < c.length; ++i)
    _putc_nolock(c.bytes[i], out);
#elif defined(_WIN32)
  for (int i = 0; i < c.length; ++i)
    _putc_nolock(c.bytes[i], out);
#else
  for (int i = 0; i < c.length; ++i)
    putc_unlocked(c.bytes[i], out);
#endif
}

void plot_word(int value) {
  command c{};
  add_word(c, value);
  put_command(c);
}

// The layout shared by space and line: a letter and two corners.
static inline void put_two_corners(unsigned char letter, int x0, int y0, int x1, int y1) {
  command c{{letter}, 1};
  add_word(c, x0);
  add_word(c, y0);
  add_word(c, x1);
  add_word(c, y1);
  put_command(c);
}

void plot_space(int x0, int y0, int x1, int y1) {
  put_two_corners('s', x0, y0, x1, y1);
}

void plot_point(int x, int y) {
  command c{{'p'}, 1};
  add_word(c, x);
  add_word(c, y);
  put_command(c);
}

void plot_line(int x0, int y0, int x1, int y1) {
  put_two_corners('l', x0, y0, x1, y1);
}
