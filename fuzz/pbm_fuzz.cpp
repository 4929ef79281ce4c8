// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes through the decoder and, when they
// decode, through the scanner, with the stream checked against the pixels.
#include "plot/plot_stream.h"
#include "raster/pbm_decode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Aborting makes libFuzzer report a crash and keep the input that caused it. Since this never
// returns, check_stream can use x0, y and x1 after its branches without setting them in the
// failing one.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "pbm_fuzz: %s\n", what);
  std::abort();
}

// Going through unsigned char keeps a negative char from spreading its sign over the high byte: FF
// FF becomes 0xFFFF, then -1.
int word_at(const char* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(
      static_cast<unsigned char>(p[0]) |
      (static_cast<unsigned char>(p[1]) << 8)));
}

// Runs the scanner with standard output redirected into memory.
std::vector<char> stream_of(const pbm_image& image) {
  char* bytes = nullptr;
  size_t size = 0;
  FILE* saved = stdout;
  stdout = open_memstream(&bytes, &size);
  if (stdout == nullptr)
    fail("open_memstream");
  plot_space(0, 0, image.cols - 1, image.rows - 1);
  plot_image_runs(image.pixels, image.cols, image.rows);
  // Closing flushes the stream and settles bytes and size, so it must come before they are read;
  // the buffer is then ours to free.
  std::fclose(stdout);
  stdout = saved;
  std::vector<char> out(bytes, bytes + size);
  std::free(bytes);
  return out;
}

// The space command, then only points and lines, each a run inside the
// image, rows top to bottom, runs left to right and apart, covering exactly
// the black pixels.
void check_stream(const pbm_image& image, const std::vector<char>& s) {
  // An image with no columns or rows has -1 as its upper corner here.
  if (s.size() < 9 || s[0] != 's' || word_at(&s[1]) != 0 ||
      word_at(&s[3]) != 0 || word_at(&s[5]) != image.cols - 1 ||
      word_at(&s[7]) != image.rows - 1)
    fail("stream does not open with the space command");
  std::vector<unsigned char> painted(
      static_cast<size_t>(image.cols) * static_cast<size_t>(image.rows), 0);
  // One above the top row's y, so the first run passes the order check whichever row it is on.
  int last_y = image.rows;
  int next_x = 0;
  size_t at = 9;
  while (at < s.size()) {
    int x0, y, x1;
    if (s[at] == 'p' && at + 5 <= s.size()) {
      x0 = x1 = word_at(&s[at + 1]);
      y = word_at(&s[at + 3]);
      at += 5;
    } else if (s[at] == 'l' && at + 9 <= s.size()) {
      x0 = word_at(&s[at + 1]);
      y = word_at(&s[at + 3]);
      x1 = word_at(&s[at + 5]);
      if (word_at(&s[at + 7]) != y || x1 <= x0)
        fail("line is not a left-to-right run of two or more");
      at += 9;
    } else {
      fail("unknown or cut command");
    }
    if (y < 0 || y >= image.rows || x0 < 0 || x1 >= image.cols)
      fail("run outside the image");
    if (y > last_y || (y == last_y && x0 < next_x))
      fail("runs out of scan order or touching");
    if (y < last_y)
      last_y = y;
    // The pixel after a run must be white, or the run was not maximal: after 3 to 5, the next may
    // start at 7 at the earliest.
    next_x = x1 + 2;
    // Undoes the scanner's flip: with 4 rows, y = 3 is row 0.
    size_t row = static_cast<size_t>(image.rows - 1 - y);
    for (int x = x0; x <= x1; ++x)
      painted[row * image.cols + x] = 1;
  }
  for (int r = 0; r < image.rows; ++r)
    for (int c = 0; c < image.cols; ++c)
      if (painted[static_cast<size_t>(r) * image.cols + c] !=
          image.pixels[r][c])
        fail("stream does not cover exactly the black pixels");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (in == nullptr)
    return 0;
  pbm_image image{};
  pbm_result result = pbm_decode(in, pbm_max_side, &image);
  std::fclose(in);
  if (result.kind != pbm_decoded)
    return 0;
  if (image.cols < 0 || image.rows < 0 || image.cols > pbm_max_side ||
      image.rows > pbm_max_side)
    fail("decoded counts outside the accepted range");
  // Checked before the scan, whose mask folding relies on bytes of 0 or 1.
  for (int r = 0; r < image.rows; ++r)
    for (int c = 0; c < image.cols; ++c)
      if (image.pixels[r][c] > 1)
        fail("pixel byte other than 0 or 1");
  check_stream(image, stream_of(image));
  pbm_free_image(&image);
  return 0;
}
