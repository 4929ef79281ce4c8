// SPDX-License-Identifier: MIT
// Writes a deterministic raw PBM test image to standard output:
//   make_image KIND WIDTH HEIGHT
// KIND is noise (50 % black), sparse (3 % black), black, or document (lines
// of small glyph-like blobs on white, as a scanned page of text).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// xorshift64*: fast, and the same bytes on every machine.
struct random_bits {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
};

void set_pixel(std::vector<unsigned char>& row, int x) {
  row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
}

void noise_row(std::vector<unsigned char>& row, random_bits& random,
               unsigned percent) {
  int cols = static_cast<int>(row.size()) * 8;
  if (percent == 50) {
    for (unsigned char& b : row)
      b = static_cast<unsigned char>(random.next());
    return;
  }
  for (int x = 0; x < cols; ++x)
    if (random.next() % 100 < percent)
      set_pixel(row, x);
}

// Text lines of 24 pixels with a 12-pixel gap; in each line, glyphs of 7 to
// 12 pixels wide with 3-pixel gaps, each a random 60 % blob, words split by
// wider gaps, margins of 5 % on every side.
void document_row(std::vector<unsigned char>& row, int cols, int y, int rows,
                  random_bits& random) {
  int margin_x = cols / 20;
  int margin_y = rows / 20;
  if (y < margin_y || y >= rows - margin_y)
    return;
  int line_y = (y - margin_y) % 36;
  if (line_y >= 24)
    return;
  int line = (y - margin_y) / 36;
  // Glyph shapes repeat per line so that rows of one line stay coherent.
  random_bits glyphs;
  glyphs.state ^= static_cast<std::uint64_t>(line + 1) * 0xD1B54A32D192ED03ull;
  int x = margin_x;
  while (x < cols - margin_x) {
    int width = 7 + static_cast<int>(glyphs.next() % 6);
    std::uint64_t shape = glyphs.next();
    for (int dx = 0; dx < width && x + dx < cols - margin_x; ++dx) {
      bool ink = ((shape >> ((dx + line_y) % 64)) & 1) != 0 ||
                 random.next() % 100 < 20;
      if (ink && line_y >= 4 && line_y < 20)
        set_pixel(row, x + dx);
    }
    x += width + 3;
    if (glyphs.next() % 6 == 0)
      x += 9;
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_image noise|sparse|black|document W H\n");
    return 2;
  }
  std::string kind = argv[1];
  int cols = std::atoi(argv[2]);
  int rows = std::atoi(argv[3]);
  std::printf("P4\n%d %d\n", cols, rows);
  random_bits random;
  std::vector<unsigned char> row((cols + 7) / 8);
  for (int y = 0; y < rows; ++y) {
    std::fill(row.begin(), row.end(), 0);
    if (kind == "noise")
      noise_row(row, random, 50);
    else if (kind == "sparse")
      noise_row(row, random, 3);
    else if (kind == "black")
      std::fill(row.begin(), row.end(), 0xFF);
    else if (kind == "document")
      document_row(row, cols, y, rows, random);
    else {
      std::fprintf(stderr, "make_image: unknown kind '%s'\n", kind.c_str());
      return 2;
    }
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
