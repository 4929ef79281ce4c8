// SPDX-License-Identifier: MIT
// Byte layout of the plot(5) commands this tool emits. Included at the end
// of plot_stream.h alone: the commands are defined here, in a header, so
// that the scan's calls to them are inlined by any optimising build, with
// link-time optimisation or without, as distributions build. Everything
// is static: each file that includes the header has its own copies.
#ifndef BITPLOT_PLOT_PLOT_WRITER_H
#define BITPLOT_PLOT_PLOT_WRITER_H

#include "plot/plot_out.h"

#include <cstdio>
#include <cstring>

// Where a command's bytes go, one at a time, with standard output read
// once a command: a byte store could alias the global, so the compiler
// would otherwise reload it for every byte. The unlocked forms skip a lock
// per byte; the process has a single thread.
#if defined(_WIN32)
// msvcrt's _putc_nolock updates the stream's count and pointer in memory
// for every byte, which the compiler must load again after each byte
// store. So a command is laid out here first and, when it fits in the
// stream's buffer, goes in at once, as those bytes would; across the
// buffer's end it goes byte by byte.
struct sink {
  FILE* out;
  unsigned char bytes[9];
  int length;
};

static inline sink open_command() { return {plot_stdout, {}, 0}; }

static inline void put_byte(sink& s, unsigned int byte) {
  s.bytes[s.length++] = static_cast<unsigned char>(byte);
}

static inline void close_command(sink& s) {
  FILE* out = s.out;
  if (out->_cnt >= s.length) {
    std::memcpy(out->_ptr, s.bytes, static_cast<size_t>(s.length));
    out->_ptr += s.length;
    out->_cnt -= s.length;
    return;
  }
  for (int i = 0; i < s.length; ++i)
    _putc_nolock(s.bytes[i], out);
}
#else
struct sink {
  FILE* out;
};

static inline sink open_command() { return {plot_stdout}; }

static inline void put_byte(sink& s, unsigned int byte) {
  putc_unlocked(static_cast<int>(byte), s.out);
}

static inline void close_command(sink&) {}
#endif

static inline void put_word(sink& s, int value) {
  // Work on the unsigned form: shifting a negative int is not portable.
  unsigned int bits = static_cast<unsigned int>(value);
  put_byte(s, bits & 0xFFu);
  put_byte(s, (bits >> 8) & 0xFFu);
}

static inline void plot_word(int value) {
  sink s = open_command();
  put_word(s, value);
  close_command(s);
}

// The layout shared by space and line: a letter and two corners.
static inline void put_two_corners(unsigned int letter, int x0, int y0, int x1, int y1) {
  sink s = open_command();
  put_byte(s, letter);
  put_word(s, x0);
  put_word(s, y0);
  put_word(s, x1);
  put_word(s, y1);
  close_command(s);
}

static inline void plot_space(int x0, int y0, int x1, int y1) {
  put_two_corners('s', x0, y0, x1, y1);
}

static inline void plot_point(int x, int y) {
  sink s = open_command();
  put_byte(s, 'p');
  put_word(s, x);
  put_word(s, y);
  close_command(s);
}

static inline void plot_line(int x0, int y0, int x1, int y1) {
  put_two_corners('l', x0, y0, x1, y1);
}

#endif
