// The black-run scan: one pass over the rows, commands written as each run
// ends, nothing kept in between.
//
// Runs are found 64 pixels at a time: the pixel bytes of a block are folded
// into a 64-bit mask (bit i for pixel i), and each run boundary is then one
// count of trailing zeros instead of a test per pixel.
#include "plot/plot_stream.h"

#include <cstdint>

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
  for (; k + 8 <= n; k += 8)
    mask |= gather8(p + k) << k;
  for (; k < n; ++k)
    mask |= static_cast<std::uint64_t>(p[k]) << k;
  return mask;
}

static inline void plot_run(int start, int last, int y) {
  if (last == start)
    plot_point(start, y);
  else
    plot_line(start, y, last, y);
}

void plot_row_runs(const unsigned char* const* image, int row, int cols,
                   int rows) {
  const unsigned char* pixels = image[row];
  int y = rows - 1 - row;
  bool in_run = false;
  int start = 0;
  for (int base = 0; base < cols; base += 64) {
    int n = cols - base < 64 ? cols - base : 64;
    std::uint64_t black = black_mask(pixels + base, n);
    // bits holds what ends the current state: black pixels while outside a
    // run, white ones inside. Past the row's end everything is white, so a
    // run in a short last block always ends there.
    std::uint64_t bits = in_run ? ~black : black;
    for (;;) {
      if (!in_run) {
        if (bits == 0)
          break;
        int at = __builtin_ctzll(bits);
        start = base + at;
        in_run = true;
        bits = ~bits & (~0ull << at);
      }
      if (bits == 0)
        break;
      int at = __builtin_ctzll(bits);
      plot_run(start, base + at - 1, y);
      in_run = false;
      bits = ~bits & (~0ull << at);
    }
  }
  if (in_run)
    plot_run(start, cols - 1, y);
}

void plot_image_runs(const unsigned char* const* image, int cols, int rows) {
  for (int row = 0; row < rows; ++row)
    plot_row_runs(image, row, cols, rows);
}
