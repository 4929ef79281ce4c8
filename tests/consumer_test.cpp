// SPDX-License-Identifier: MIT
// Round trip through a real plot(5) consumer: GNU plotutils' plot renders
// our stream of a W x H image back into a W x H bitmap, which must equal the
// source pixel for pixel.
#include "support.h"

#include <cctype>
#include <gtest/gtest.h>
#include <random>

namespace {

enum class pattern { noise, hstripes, vstripes, checkers, black, white };

struct image_case {
  int cols;
  int rows;
  pattern kind;
  double density;  // for noise
};

picture make_picture(const image_case& c, std::mt19937& random) {
  std::bernoulli_distribution black(c.density);
  picture rows(c.rows, std::string(c.cols, '.'));
  for (int r = 0; r < c.rows; ++r) {
    for (int x = 0; x < c.cols; ++x) {
      bool on = false;
      switch (c.kind) {
      case pattern::noise: on = black(random); break;
      case pattern::hstripes: on = r % 2 == 0; break;
      case pattern::vstripes: on = (x / 3) % 2 == 0; break;
      case pattern::checkers: on = (r + x) % 2 == 0; break;
      case pattern::black: on = true; break;
      case pattern::white: on = false; break;
      }
      rows[r][x] = on ? '#' : '.';
    }
  }
  return rows;
}

// plotutils' bitmap, read here by hand rather than by bitplot's decoder, so
// that a fault shared by both directions of the trip cannot cancel out:
// "P4", white space and "#" comments, width, height, one white space, then
// rows of bits, most significant first, each row padded to a byte. "" on
// success.
std::string read_rendering(const std::string& path, picture* out) {
  std::string bytes = read_file(path);
  size_t at = 2;
  auto next_number = [&](int* value) {
    while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) ||
                                 bytes[at] == '#')) {
      if (bytes[at] == '#')
        at = bytes.find('\n', at);
      else
        ++at;
    }
    size_t digits = at;
    *value = 0;
    while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])))
      *value = *value * 10 + (bytes[at++] - '0');
    return at > digits;
  };
  if (bytes.compare(0, 2, "P4") != 0)
    return "the rendering is not a raw PBM bitmap";
  int cols = 0;
  int rows = 0;
  if (!next_number(&cols) || !next_number(&rows))
    return "the rendering has no size";
  ++at;
  size_t row_bytes = (static_cast<size_t>(cols) + 7) / 8;
  for (int r = 0; r < rows; ++r) {
    std::string row(cols, '.');
    for (int c = 0; c < cols; ++c) {
      size_t byte = at + r * row_bytes + c / 8;
      if (byte >= bytes.size())
        return "the rendering is cut short";
      row[c] = (bytes[byte] >> (7 - c % 8)) & 1 ? '#' : '.';
    }
    out->push_back(row);
  }
  return "";
}

std::string first_difference(const picture& want, const picture& got) {
  if (want.size() != got.size() ||
      (!want.empty() && want[0].size() != got[0].size()))
    return "rendering has another size";
  for (size_t r = 0; r < want.size(); ++r)
    for (size_t c = 0; c < want[r].size(); ++c)
      if (want[r][c] != got[r][c])
        return "first difference at row " + std::to_string(r) + ", column " +
               std::to_string(c) + ": want " + want[r][c] + ", got " +
               got[r][c];
  return "";
}

// Single rows and columns are left out: their plotting area has no height
// or no width, which a consumer cannot scale.
const image_case cases[] = {
    {2, 2, pattern::noise, 0.5},      {7, 7, pattern::noise, 0.5},
    {8, 8, pattern::noise, 0.5},      {9, 9, pattern::noise, 0.5},
    {63, 64, pattern::noise, 0.5},    {64, 65, pattern::noise, 0.5},
    {65, 63, pattern::noise, 0.5},    {2, 7, pattern::noise, 0.5},
    {9, 2, pattern::noise, 0.5},      {300, 200, pattern::noise, 0.03},
    {300, 200, pattern::noise, 0.5},  {300, 200, pattern::noise, 0.97},
    {1000, 1000, pattern::noise, 0.5}, {3000, 50, pattern::noise, 0.5},
    {50, 2000, pattern::noise, 0.3},  {123, 77, pattern::hstripes, 0},
    {123, 77, pattern::vstripes, 0},  {64, 64, pattern::checkers, 0},
    {65, 9, pattern::checkers, 0},    {100, 100, pattern::black, 0},
    {100, 100, pattern::white, 0},    {500, 2, pattern::noise, 0.5},
    {2, 500, pattern::noise, 0.5},    {2, 2, pattern::black, 0},
};

TEST(Consumer, RendersEveryImageBackPixelForPixel) {
  std::string missing = missing_program("plot", "plotutils");
  if (!missing.empty())
    GTEST_SKIP() << missing;
  std::mt19937 random(20261218);
  scratch_dir dir;
  for (const image_case& c : cases) {
    picture source = make_picture(c, random);
    std::string label = std::to_string(c.cols) + "x" + std::to_string(c.rows) +
                        " pattern " + std::to_string(static_cast<int>(c.kind));
    struct {
      const char* spelling;
      std::string bytes;
    } spellings[] = {{"P4", pbm_raw(source, 1)}, {"P1", pbm_plain(source)}};
    for (const auto& s : spellings) {
      dir.write("image.pbm", s.bytes);
      std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
      run_result r = run_shell(
          dir, bitplot_command() + " image.pbm > image.plot && plot -l -T pnm "
                                   "--bitmap-size " + size +
                   " < image.plot > image.pnm");
      ASSERT_EQ(r.status, 0) << label << " " << s.spelling << ": " << r.err;
      picture rendered;
      std::string error = read_rendering(dir.path() + "/image.pnm", &rendered);
      ASSERT_EQ(error, "") << label << " " << s.spelling;
      EXPECT_EQ(first_difference(source, rendered), "")
          << label << " " << s.spelling;
    }
  }
}

} // namespace
