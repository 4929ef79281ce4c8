// The black-run scan: one pass over the rows, commands written as each run
// ends, nothing kept in between.
#include "plot/plot_stream.h"

#include <cstring>

void plot_row_runs(const unsigned char* const* image, int row, int cols,
                   int rows) {
  const unsigned char* pixels = image[row];
  const unsigned char* end = pixels + cols;
  int y = rows - 1 - row;
  const unsigned char* p = pixels;
  while (p < end) {
    // memchr skips long white and long black stretches far faster than a
    // byte loop, and pixel bytes are exactly 0 or 1.
    const void* black = std::memchr(p, 1, static_cast<size_t>(end - p));
    if (black == nullptr)
      return;
    const unsigned char* first = static_cast<const unsigned char*>(black);
    const void* white =
        std::memchr(first, 0, static_cast<size_t>(end - first));
    const unsigned char* stop =
        white ? static_cast<const unsigned char*>(white) : end;
    int start = static_cast<int>(first - pixels);
    int last = static_cast<int>(stop - pixels) - 1;
    if (last == start)
      plot_point(start, y);
    else
      plot_line(start, y, last, y);
    p = stop;
  }
}

void plot_image_runs(const unsigned char* const* image, int cols, int rows) {
  for (int row = 0; row < rows; ++row)
    plot_row_runs(image, row, cols, rows);
}
