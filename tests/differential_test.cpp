// SPDX-License-Identifier: MIT
// The plain and the raw spelling of the same image give the same stream,
// over many random images of random sizes (seeded, so reproducible): two
// decoder paths, compared over the whole scanner.
#include "support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// pbm_raw's bytes with the padding bits of every row set at random.
std::string raw_with_random_padding(const picture& image,
                                    std::mt19937& random) {
  int cols = static_cast<int>(image[0].size());
  std::string raw = pbm_raw(image);
  int row_bytes = (cols + 7) / 8;
  size_t raster = raw.size() - static_cast<size_t>(row_bytes) * image.size();
  unsigned padding = cols % 8 == 0 ? 0 : (1u << (8 - cols % 8)) - 1;
  for (size_t r = 0; r < image.size(); ++r) {
    char& last = raw[raster + (r + 1) * row_bytes - 1];
    last = static_cast<char>(static_cast<unsigned char>(last) |
                             (random() & padding));
  }
  return raw;
}

// The plain spelling with comments and odd white space wherever the
// format allows them.
std::string plain_with_odd_spacing(const picture& image, int cols,
                                   std::mt19937& random) {
  static const char* const separators[] = {
      " ", "\t", "\n", "\r\n", "\v\f", "  \n\n", "#note\n", " # x\r"};
  auto separator = [&] { return separators[random() % 8]; };
  std::string out = std::string("P1") + separator() + std::to_string(cols) +
                    separator() + std::to_string(image.size()) + separator();
  for (const std::string& row : image) {
    for (char c : row) {
      out += c == '#' ? '1' : '0';
      if (random() % 4 == 0)
        out += separator();
    }
  }
  return out;
}

TEST(Differential, PlainAndRawSpellingsGiveIdenticalStreams) {
  std::mt19937 random(1218);
  scratch_dir dir;
  for (int i = 0; i < 300; ++i) {
    int cols = static_cast<int>(random() % 400);
    int rows = static_cast<int>(random() % 40);
    double density = (random() % 101) / 100.0;
    picture image = random_picture(cols, rows, density, random);
    // pbm_raw needs a row to learn the width from; a height of 0 gets its
    // header spelled out here.
    std::string raw = rows > 0 ? raw_with_random_padding(image, random)
                               : "P4\n" + std::to_string(cols) + " 0\n";
    dir.write("raw.pbm", raw);
    dir.write("plain.pbm", plain_with_odd_spacing(image, cols, random));
    run_result a = run_shell(dir, bitplot_command() + " raw.pbm");
    run_result b = run_shell(dir, bitplot_command() + " plain.pbm");
    std::string label = "image " + std::to_string(i) + ": " +
                        std::to_string(cols) + " x " + std::to_string(rows);
    ASSERT_EQ(a.status, 0) << label << a.err;
    ASSERT_EQ(b.status, 0) << label << b.err;
    ASSERT_EQ(hex(a.out), hex(b.out)) << label;
    ASSERT_EQ(hex(a.out), hex(space_bytes(0, 0, cols - 1, rows - 1) +
                              runs_pixel_by_pixel(image)))
        << label;
  }
}

} // namespace
