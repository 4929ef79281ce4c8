// SPDX-License-Identifier: MIT
// The black-run scan: one pass over the rows, commands written as each run
// ends, nothing kept in between.
//
// Runs are found 64 pixels at a time: the pixel bytes of a block are folded
// into a 64-bit mask (bit i for pixel i), from which shifts give the masks
// of run starts and run ends; each run is then two counts of trailing zeros
// instead of a test per pixel.
#include "plot/plot_stream.h"

#include "plot/plot_out.h"

#include <bit>
#include <cstdint>
#include <cstdio>

// Standard output's stream for the Windows program, named once at start-up
// (see plot_out.h); the writer's commands, inline, read it too.
#if defined(_WIN32)
FILE* const plot_stdout = stdout;
#endif

// The eight bytes at p as a little-endian word, whatever the host's order.
static inline std::uint64_t load_le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(p[0]) |
         static_cast<std::uint64_t>(p[1]) << 8 |
         static_cast<std::uint64_t>(p[2]) << 16 |
         static_cast<std::uint64_t>(p[3]) << 24 |
         static_cast<std::uint64_t>(p[4]) << 32 |
         static_cast<std::uint64_t>(p[5]) << 40 |
         static_cast<std::uint64_t>(p[6]) << 48 |
         static_cast<std::uint64_t>(p[7]) << 56;
}

// Eight pixel bytes (each 0 or 1) as eight bits, pixel k at bit k. The
// multiplier moves byte k's low bit to bit 56 + k; every partial product
// lands on a bit of its own, so no carries disturb the top byte.
static inline std::uint64_t gather8(const unsigned char* p) {
  return (load_le64(p) * 0x0102040810204080ull) >> 56;
}

// Mask of the black pixels among the n (1 to 64) pixels at p; bits from n
// up are clear.
static inline std::uint64_t black_mask(const unsigned char* p, int n) {
  std::uint64_t mask = 0;
  int k = 0;
  if (n == 64) {
    // A whole block, as nearly every block is: eight folds of a known
    // count, unrolled, which -O2 would leave as a loop.
#pragma GCC unroll 8
    for (; k < 64; k += 8)
      mask |= gather8(p + k) << k;
    return mask;
  }
  for (; k + 8 <= n; k += 8)
    mask |= gather8(p + k) << k;
  for (; k < n; ++k)
    mask |= static_cast<std::uint64_t>(p[k]) << k;
  return mask;
}

// The trailing zeros of bits. Where the machine's words are 32 bits, the
// halves are counted apart: the compiler would call a helper in libgcc_s
// for each run otherwise, a library the program would need at run time.
static inline int trailing_zeros(std::uint64_t bits) {
#if UINTPTR_MAX == 0xFFFFFFFFu
  auto low = static_cast<std::uint32_t>(bits);
  return low != 0 ? std::countr_zero(low)
                  : 32 + std::countr_zero(static_cast<std::uint32_t>(bits >> 32));
#else
  return std::countr_zero(bits);
#endif
}

// Whether a write to standard output has failed. Once one has, the scan
// stops: every byte after the hole would be wasted, and on a pipe that is
// non-blocking a later write could get through and hand the reader a
// stream with a piece missing. It is read without the stream's lock, like
// the bytes are written: msvcrt keeps
// the error in the stream's flags, where its own ferror finds it.
static inline bool output_failed() {
#if defined(_WIN32)
  return (plot_stdout->_flag & _IOERR) != 0;
#else
  return ferror_unlocked(plot_stdout) != 0;
#endif
}

// Writes the run's command; false once a write has failed.
static inline bool plot_run(int start, int last, int y) {
  if (last == start)
    plot_point(start, y);
  else
    plot_line(start, y, last, y);
  return !output_failed();
}

// Flattened, so that every call in it is inlined, down to the bytes of
// each command: GCC's link-time inliner left the writer's byte helpers out
// of line here otherwise, at 1.6 times the instructions on a noise page.
[[gnu::flatten]] void plot_row_runs(const unsigned char* const* image,
                                    int row, int cols, int rows) {
  const unsigned char* pixels = image[row];
  int y = rows - 1 - row;
  // A run that began in an earlier block and has not ended yet.
  bool open = false;
  int open_start = 0;
  int n = cols < 64 ? cols : 64;
  std::uint64_t black = cols > 0 ? black_mask(pixels, n) : 0;
  std::uint64_t before = 0;  // the previous block's mask
  for (int base = 0; base < cols; base += 64) {
    int next_n = cols - base - 64 < 64 ? cols - base - 64 : 64;
    std::uint64_t after =
        next_n > 0 ? black_mask(pixels + base + 64, next_n) : 0;
    // First and last pixels of runs: black pixels whose left, or right,
    // neighbour is white. Neighbours across block edges come from the
    // masks on either side; past the row's end all is white.
    std::uint64_t starts = black & ~(black << 1 | before >> 63);
    std::uint64_t ends = black & ~(black >> 1 | after << 63);
    if (open && ends != 0) {
      if (!plot_run(open_start, base + trailing_zeros(ends), y))
        return;
      ends &= ends - 1;
      open = false;
    }
    // Every end left has its start in this block, in the same order.
    while (ends != 0) {
      int first = base + trailing_zeros(starts);
      int last = base + trailing_zeros(ends);
      starts &= starts - 1;
      ends &= ends - 1;
      if (!plot_run(first, last, y))
        return;
    }
    if (starts != 0) {
      open = true;
      open_start = base + trailing_zeros(starts);
    }
    before = black;
    black = after;
  }
}

void plot_image_runs(const unsigned char* const* image, int cols, int rows) {
  for (int row = 0; row < rows && !output_failed(); ++row)
    plot_row_runs(image, row, cols, rows);
}
