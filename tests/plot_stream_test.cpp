// SPDX-License-Identifier: MIT
// The writer's byte layout and the scanner's runs, checked byte for byte.
#include "plot/plot_stream.h"
#include "support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Checks the output of the plot writer by capturing what it prints and comparing it with expected
// bytes, both turned to hex so that a mismatch can be read. Words and single commands are tested
// against literal bytes first. The scanner is then fed pictures made of '#' and '.' strings, which
// pass through a table of row pointers. Small pictures are compared with streams put together by
// hand, and wide ones with those of a plain pixel-by-pixel scan.
TEST(PlotWord, KeepsTheLowSixteenBitsLowByteFirst) {
  struct {
    int value;
    // The expected strings are built with an explicit length of 2, since a zero byte would
    // otherwise end the literal early. For 65537, which is 0x10001, the upper bits drop out and 01
    // 00 is left.
    std::string bytes;
  } cases[] = {
      {0, std::string("\x00\x00", 2)},
      {10, std::string("\x0a\x00", 2)},
      {256, std::string("\x00\x01", 2)},
      {-1, std::string("\xff\xff", 2)},
      {32767, std::string("\xff\x7f", 2)},
      {1 << 15, std::string("\x00\x80", 2)},
      {(1 << 16) + 1, std::string("\x01\x00", 2)},
      {-32768, std::string("\x00\x80", 2)},
  };
  for (const auto& c : cases) {
    std::string got = capture_stdout([&] { plot_word(c.value); });
    EXPECT_EQ(hex(got), hex(c.bytes)) << "value " << c.value;
  }
}

TEST(PlotCommands, HaveTheirLetterThenTheirWords) {
  EXPECT_EQ(hex(capture_stdout([] { plot_space(0, 0, 3, 1); })),
            "73 00 00 00 00 03 00 01 00");
  // 258 is 1 * 256 + 2, so its word is 02 01; a swapped byte order would show here.
  EXPECT_EQ(hex(capture_stdout([] { plot_point(258, 10); })),
            "70 02 01 0a 00");
  EXPECT_EQ(hex(capture_stdout([] { plot_line(1, -1, 32767, 2); })),
            "6c 01 00 ff ff ff 7f 02 00");
}

// Pixel bytes reached through a table of row pointers, as the decoder
// delivers them; each row here is an allocation of its own, so the scanner
// cannot lean on rows lying next to one another.
struct bitmap {
  // The pointers in table lead into this object's own storage: a copy's table would still point at
  // the original's rows.
  explicit bitmap(const picture& rows) {
    for (const std::string& row : rows) {
      std::vector<unsigned char> pixels;
      for (char c : row)
        pixels.push_back(c == '#' ? 1 : 0);
      storage.push_back(pixels);
    }
    // Taken by reference, because a pointer into a copied row would dangle after each pass.
    for (auto& row : storage)
      table.push_back(row.data());
  }
  std::vector<std::vector<unsigned char>> storage;
  std::vector<unsigned char*> table;
};

// The width is passed apart from the rows, so that a picture without rows can still be given one.
std::string scan(const picture& rows, int cols) {
  bitmap image(rows);
  return capture_stdout([&] {
    plot_image_runs(image.table.data(), cols, static_cast<int>(rows.size()));
  });
}

// Rows are scanned from the top, but y counts up from the bottom: in the worked example ".##." is
// row y = 1 and gives a line from 1 to 2, then "#..#" at y = 0 gives two points. A run of one
// pixel is a point, a longer one a line.
TEST(PlotImageRuns, WritesOneCommandPerRunTopRowFirst) {
  struct {
    const char* name;
    picture rows;
    std::string stream;
  } cases[] = {
      {"worked example", {".##.", "#..#"},
       line_bytes(1, 1, 2, 1) + point_bytes(0, 0) + point_bytes(3, 0)},
      {"all white", {"....", "...."}, ""},
      {"all black", {"#####", "#####"},
       line_bytes(0, 1, 4, 1) + line_bytes(0, 0, 4, 0)},
      {"single black column", {"#", ".", "#"},
       point_bytes(0, 2) + point_bytes(0, 0)},
      {"run reaching the last column", {"..###"}, line_bytes(2, 0, 4, 0)},
      {"black last pixel alone", {"#...#"},
       point_bytes(0, 0) + point_bytes(4, 0)},
      {"two points split by one white pixel", {"#.#"},
       point_bytes(0, 0) + point_bytes(2, 0)},
      {"runs of many lengths",
       {"#.##.###.####.#################################.#"},
       point_bytes(0, 0) + line_bytes(2, 0, 3, 0) + line_bytes(5, 0, 7, 0) +
           line_bytes(9, 0, 12, 0) + line_bytes(14, 0, 46, 0) +
           point_bytes(48, 0)},
      {"black above black stays two commands", {".#.", ".#."},
       point_bytes(1, 1) + point_bytes(1, 0)},
      {"no rows", {}, ""},
  };
  for (const auto& c : cases) {
    // With no rows there is no first row to measure; a width of 5 makes the row count alone
    // responsible for the empty stream.
    int cols = c.rows.empty() ? 5 : static_cast<int>(c.rows[0].size());
    EXPECT_EQ(hex(scan(c.rows, cols)), hex(c.stream)) << c.name;
  }
}

TEST(PlotImageRuns, NoColumnsGiveNoCommands) {
  EXPECT_EQ(scan({"", "", ""}, 0), "");
}

// A white row of cols pixels with the given runs (first, last) black.
std::string row_with(int cols, std::initializer_list<std::pair<int, int>> runs) {
  std::string row(cols, '.');
  // Both ends are inclusive, so {60, 70} blackens 11 pixels and {128, 128} one.
  for (auto [first, last] : runs)
    row.replace(first, last - first + 1, last - first + 1, '#');
  return row;
}

// The hand-picked runs start, end or cross at multiples of 64, where a scanner working in blocks
// must carry an open run over or close it.
TEST(PlotImageRuns, RunsAcrossBlockEdgesMatchAPixelByPixelScan) {
  std::vector<std::pair<const char*, picture>> cases = {
      {"from one block into the next", {row_with(128, {{60, 70}})}},
      {"over three blocks", {row_with(200, {{10, 150}})}},
      {"ending at a block's last pixel",
       {row_with(200, {{50, 63}, {100, 127}, {190, 191}})}},
      {"starting at a block's first pixel",
       {row_with(200, {{64, 70}, {128, 128}, {192, 199}})}},
      {"last pixel of one block and first of the next",
       {row_with(129, {{63, 64}, {127, 128}})}},
      {"runs after an open one in the same block, then in a later block",
       {row_with(300, {{60, 66}, {68, 68}, {70, 72}, {75, 80}, {130, 135},
                       {200, 201}})}},
      {"an open run ending where the next begins to be open",
       {row_with(300, {{60, 70}, {120, 140}, {150, 260}})}},
      {"a run open at a row's end does not go on into the next row",
       {row_with(65, {{60, 64}}), row_with(65, {{0, 3}})}},
      {"nor one that ends at the row's end after crossing a block",
       {row_with(129, {{100, 128}}), row_with(129, {{0, 0}, {64, 64}})}},
  };
  // One below, at and one above one and two blocks of 64; 1000 columns are 15 blocks and 40 pixels
  // over.
  for (int cols : {63, 64, 65, 127, 128, 129, 1000}) {
    cases.push_back({"all black", {std::string(cols, '#')}});
    cases.push_back(
        {"black at both ends", {row_with(cols, {{0, 0}, {cols - 1, cols - 1}})}});
  }
  // The fixed seed starts each test run from the same state. The pictures share the one generator,
  // so adding a width or density changes those drawn after it.
  std::mt19937 random(64);
  for (int cols : {63, 64, 65, 127, 128, 129, 1000})
    for (double density : {0.1, 0.5, 0.9})
      cases.push_back({"random", random_picture(cols, 3, density, random)});
  for (const auto& [name, rows] : cases) {
    // Names such as "random" recur at several widths, so the label adds the width.
    std::string label = std::string(name) + ", " +
                        std::to_string(rows[0].size()) + " columns";
    // The first row's length stands for the whole picture, so a case needs at least one row and
    // rows of equal length.
    EXPECT_EQ(hex(scan(rows, static_cast<int>(rows[0].size()))),
              hex(runs_pixel_by_pixel(rows)))
        << label;
  }
}

} // namespace
