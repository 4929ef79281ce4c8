// The writer's byte layout and the scanner's runs, checked byte for byte.
#include "plot/plot_stream.h"
#include "support.h"

#include <gtest/gtest.h>

namespace {

TEST(PlotWord, KeepsTheLowSixteenBitsLowByteFirst) {
  struct {
    int value;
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
  EXPECT_EQ(hex(capture_stdout([] { plot_point(258, 10); })),
            "70 02 01 0a 00");
  EXPECT_EQ(hex(capture_stdout([] { plot_line(1, -1, 32767, 2); })),
            "6c 01 00 ff ff ff 7f 02 00");
}

// Pixel bytes in the layout the decoder delivers: one allocation per row.
struct bitmap {
  explicit bitmap(const picture& rows) {
    for (const std::string& row : rows) {
      std::vector<unsigned char> pixels;
      for (char c : row)
        pixels.push_back(c == '#' ? 1 : 0);
      storage.push_back(pixels);
    }
    for (auto& row : storage)
      table.push_back(row.data());
  }
  std::vector<std::vector<unsigned char>> storage;
  std::vector<unsigned char*> table;
};

std::string scan(const picture& rows, int cols) {
  bitmap image(rows);
  return capture_stdout([&] {
    plot_image_runs(image.table.data(), cols, static_cast<int>(rows.size()));
  });
}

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
      {"runs across 64-pixel blocks",
       {std::string(60, '.') + std::string(10, '#') + std::string(50, '.') +
        std::string(80, '#')},
       line_bytes(60, 0, 69, 0) + line_bytes(120, 0, 199, 0)},
      {"black row of exactly two blocks", {std::string(128, '#')},
       line_bytes(0, 0, 127, 0)},
      {"last pixel of a full block alone", {std::string(63, '.') + "#"},
       point_bytes(63, 0)},
      {"alternating pixels over three blocks",
       {[] {
         std::string row;
         for (int i = 0; i < 192; ++i)
           row += "#."[i % 2];
         return row;
       }()},
       [] {
         std::string stream;
         for (int x = 0; x < 192; x += 2)
           stream += point_bytes(x, 0);
         return stream;
       }()},
      {"black above black stays two commands", {".#.", ".#."},
       point_bytes(1, 1) + point_bytes(1, 0)},
      {"no rows", {}, ""},
  };
  for (const auto& c : cases) {
    int cols = c.rows.empty() ? 5 : static_cast<int>(c.rows[0].size());
    EXPECT_EQ(hex(scan(c.rows, cols)), hex(c.stream)) << c.name;
  }
}

TEST(PlotImageRuns, NoColumnsGiveNoCommands) {
  EXPECT_EQ(scan({"", "", ""}, 0), "");
}

} // namespace
