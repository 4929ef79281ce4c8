// SPDX-License-Identifier: MIT
// What the decoder accepts and what it refuses, and why.
#include "raster/pbm_decode.h"
#include "raster/row_blocks.h"
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace {

// The defaults describe a refused input: cols, rows and unread stay at -1 and pixels stays empty,
// so a test must look at error before it reads the rest.
struct decoded {
  std::string error;
  int cols = -1;
  int rows = -1;
  picture pixels;   // '#' black, '.' white
  bool only_0_and_1 = true;
  long unread = -1; // bytes left in the input after decoding
};

decoded decode(const std::string& bytes) {
  decoded d;
  FILE* in = temporary_file();
  std::fwrite(bytes.data(), 1, bytes.size(), in);
  std::rewind(in);
  pbm_image image{};
  d.error = pbm_decode(in, pbm_max_side, &image).reason;
  if (d.error.empty()) {
    d.cols = image.cols;
    d.rows = image.rows;
    for (int r = 0; r < image.rows; ++r) {
      std::string row;
      for (int c = 0; c < image.cols; ++c) {
        unsigned char p = image.pixels[r][c];
        d.only_0_and_1 = d.only_0_and_1 && p <= 1;
        row += p == 1 ? '#' : '.';
      }
      d.pixels.push_back(row);
    }
    pbm_free_image(&image);
    long left = 0;
    while (std::fgetc(in) != EOF)
      ++left;
    d.unread = left;
  }
  std::fclose(in);
  return d;
}

TEST(PbmDecode, AcceptsBothSpellingsCommentsAndOddSpacing) {
  using namespace std::string_literals;
  const std::string widest = std::to_string(pbm_max_side);
  // The widest row's picture is completed after the table through its index, 12, so an entry added
  // or removed before it must change that index too.
  struct {
    const char* name;
    std::string input;
    int cols;
    int rows;
    picture pixels;
    // Raw cases end at the last raster byte: 0x60 and 0x90 give ".##." and "#..#" from their high
    // four bits, and nothing is left. The plain test vector leaves 1, the line end after its last
    // pixel. Two images in a row leave 8, the whole second image: a header of 7 bytes and a raster
    // of 1.
    long unread;
  } cases[] = {
      {"raw test vector", "P4\n4 2\n\x60\x90"s, 4, 2, {".##.", "#..#"}, 0},
      {"plain test vector", "P1\n4 2\n0110\n1001\n"s, 4, 2, {".##.", "#..#"},
       1},
      {"raw padding bits clear", "P4\n11 1\n\xff\xe0"s, 11, 1,
       {"###########"}, 0},
      {"raw padding bits set", "P4\n11 1\n\xff\xff"s, 11, 1, {"###########"},
       0},
      {"comments wherever white space may stand",
       "P1#after magic\n#own line\n3# width\n#\r2#height\n1#px\n01 0\n1#e\n1"s,
       3, 2, {"#.#", ".##"}, 0},
      {"a comment ends a number", "P1 2#x\n1\n10"s, 2, 1, {"#."}, 0},
      {"raw comment after the height ends the header at its line end",
       "P4 8 1#c\r\xff"s, 8, 1, {"########"}, 0},
      {"raw raster starts after exactly one white-space byte",
       "P4\r8\t1\n\x0a"s, 8, 1, {"....#.#."}, 0},
      {"plain pixels need no spacing and ignore line ends",
       "P1\t3\v2\f10\n1\r\n010"s, 3, 2, {"#.#", ".#."}, 0},
      {"only the first image is read",
       "P4 8 1\n\x81P4 8 1\n\xff"s, 8, 1, {"#......#"}, 8},
      {"zero width", "P4 0 3\n"s, 0, 3, {"", "", ""}, 0},
      {"zero height", "P1 5 0\n"s, 5, 0, {}, 1},
      {"widest drawable row",
       "P4 " + widest + " 1\n" + std::string(pbm_max_side / 8, '\x55'),
       pbm_max_side, 1, {std::string(pbm_max_side, '.')}, 0},
      {"tallest drawable image, of no width", "P4 0 " + widest + "\n", 0,
       pbm_max_side, picture(pbm_max_side), 0},
      {"widest drawable image, of no height", "P1 " + widest + " 0\n",
       pbm_max_side, 0, {}, 1},
  };
  // The widest row alternates white and black.
  for (int c = 1; c < pbm_max_side; c += 2)
    cases[12].pixels[0][c] = '#';
  for (const auto& c : cases) {
    decoded d = decode(c.input);
    // Stops the test at the first refused input, since the fields compared below would only hold
    // their defaults.
    ASSERT_EQ(d.error, "") << c.name;
    EXPECT_EQ(d.cols, c.cols) << c.name;
    EXPECT_EQ(d.rows, c.rows) << c.name;
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
    EXPECT_TRUE(d.only_0_and_1) << c.name;
    EXPECT_EQ(d.unread, c.unread) << c.name;
  }
}

TEST(PbmDecode, RefusesBadInputWithItsReason) {
  using namespace std::string_literals;
  struct {
    std::string input;
    std::string reason;
  } cases[] = {
      {""s, "empty input"},
      {"P"s, "not a PBM image: it is the single byte \"P\""},
      {"\n"s, "not a PBM image: it is the single byte \"\\x0a\""},
      {"GIF8"s, "not a PBM image: it starts with \"GI\", not \"P1\" or \"P4\""},
      {"\x89PNG"s, "not a PBM image: it starts with \"\\x89P\", not \"P1\" or \"P4\""},
      {"P9 1 1\n"s, "not a PBM image: it starts with \"P9\", not \"P1\" or \"P4\""},
      // A plain PBM as Notepad saves it in "Unicode" and with a UTF-8 mark.
      {"\xff\xfeP\x001\x00"s,
       "not a PBM image: it starts with \"\\xff\\xfe\", the byte order mark of UTF-16 "
       "text (Notepad's \"Unicode\"): save it as ASCII (Notepad's \"ANSI\")"},
      {"\xfe\xff\x00P\x001"s,
       "not a PBM image: it starts with \"\\xfe\\xff\", the byte order mark of big-endian "
       "UTF-16 text (Notepad's \"Unicode big endian\"): save it as ASCII (Notepad's \"ANSI\")"},
      {"\xef\xbb\xbfP1 1 1 1"s,
       "not a PBM image: it starts with \"\\xef\\xbb\\xbf\", the byte order mark of UTF-8 "
       "text (Notepad's \"UTF-8 with BOM\"): save it as ASCII (Notepad's \"ANSI\")"},
      // Half a mark is no mark.
      {"\xef\xbbX"s, "not a PBM image: it starts with \"\\xef\\xbb\", not \"P1\" or \"P4\""},
      {"\xff\xff"s, "not a PBM image: it starts with \"\\xff\\xff\", not \"P1\" or \"P4\""},
      {"P2 1 1 255\n0"s, "not a PBM image: P2 is a greyscale image"},
      {"P5 1 1 255\n\x00"s, "not a PBM image: P5 is a greyscale image"},
      {"P3 1 1 255\n0 0 0"s, "not a PBM image: P3 is a colour image"},
      {"P6 1 1 255\n\x00\x00\x00"s, "not a PBM image: P6 is a colour image"},
      {"P7\nWIDTH 1\n"s, "not a PBM image: P7 is an arbitrary map (PAM) image"},
      {"P44 2\n"s, "no white space after the magic number P4 (found '4')"},
      {"P4"s, "missing width (end of input)"},
      {"P1 # only a comment"s, "missing width (end of input)"},
      {"P4 -3 2\n"s, "malformed width: expected a digit, found '-'"},
      {"P4 +3 2\n"s, "malformed width: expected a digit, found '+'"},
      {"P4 3x 2\n"s, "malformed width: 'x' after 3"},
      {"P4 3"s, "missing height (end of input)"},
      {"P4 3 y\n"s, "malformed height: expected a digit, found 'y'"},
      {"P1 3 2x"s, "malformed height: 'x' after 2"},
      {"P4 2147483648 1\n"s, "width does not fit a signed 32-bit integer"},
      {"P4 1 99999999999\n"s, "height does not fit a signed 32-bit integer"},
      {"P4 32769 1\n"s,
       "image is 32769 x 1 pixels, too large to plot: plot coordinates reach "
       "only 32767, so neither side may exceed 32768"},
      {"P1 0 32769\n"s,
       "image is 0 x 32769 pixels, too large to plot: plot coordinates reach "
       "only 32767, so neither side may exceed 32768"},
      {"P1 1 2147483647\n1"s,
       "image is 1 x 2147483647 pixels, too large to plot: plot coordinates "
       "reach only 32767, so neither side may exceed 32768"},
      {"P4 8 1\xff"s,
       "no white space between the height and the raw raster (found '\\xff')"},
      {"P4 8 1"s, "truncated header: end of input after the height"},
      {"P4 8 1#no line end"s, "truncated header: end of input in a comment"},
      {"P4 8 2\n\xff"s,
       "truncated raster: expected 2 bytes (2 rows of 1 byte), found 1"},
      {"P4 9 2\n\xff\x80\xff"s,
       "truncated raster: expected 4 bytes (2 rows of 2 bytes), found 3"},
      {"P4 32768 32768\n"s + std::string(10, '\xff'),
       "truncated raster: expected 134217728 bytes (32768 rows of 4096 bytes), "
       "found 10"},
      {"P1 2 2\n101"s,
       "truncated raster: expected 4 pixels (2 rows of 2 pixels), found 3"},
      {"P1 2 2\n10\n1x"s,
       "bad pixel character 'x' at row 2, column 2 (expected 0 or 1)"},
      {"P1 2 1\n2"s,
       "bad pixel character '2' at row 1, column 1 (expected 0 or 1)"},
      {"P1 2 1\n1\x01"s,
       "bad pixel character '\\x01' at row 1, column 2 (expected 0 or 1)"},
      {"P1 2 1\n0\x7f"s,
       "bad pixel character '\\x7f' at row 1, column 2 (expected 0 or 1)"},
      // Counts agree with their nouns.
      {"P1 1 1\n"s, "truncated raster: expected 1 pixel (1 row of 1 pixel), found 0"},
      {"P1 1 2\n1"s, "truncated raster: expected 2 pixels (2 rows of 1 pixel), found 1"},
      {"P4 8 1\n"s, "truncated raster: expected 1 byte (1 row of 1 byte), found 0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode(c.input).error, c.reason) << hex(c.input);
}

// A picture in a well-known format is named as such, with the way on, in
// a line that fits 79 columns for a name of 20 characters; a start that
// only looks like one is not.
TEST(PbmDecode, NamesAPictureInAnotherFormat) {
  using namespace std::string_literals;
  auto named = [](const std::string& format) {
    return "a " + format + " image: convert it to PBM (see bitplot(1))";
  };
  auto starts = [](const std::string& two) {
    return "not a PBM image: it starts with \"" + two + "\", not \"P1\" or \"P4\"";
  };
  struct {
    std::string input;
    std::string reason;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s, named("PNG")},
      {"\xff\xd8\xff\xe0\0\x10JFIF"s, named("JPEG")},
      {"GIF87a\x01\0"s, named("GIF")},
      {"GIF89a"s, named("GIF")},
      {"BM\x3a\0\0\0\0\0\0\0\x36\0"s, named("BMP")},
      {"II*\0\x08\0\0\0"s, named("TIFF")},
      {"MM\0*\0\0\0\x08"s, named("TIFF")},
      {"RIFF\x1a\0\0\0WEBPVP8 "s, named("WebP")},
      // Cut short, or another format of the same first bytes.
      {"\x89PNG\r\n"s, starts("\\x89P")},
      {"\xff\xd8"s, starts("\\xff\\xd8")},
      {"GIF88a"s, starts("GI")},
      {"BM\x3a\0\0\0\x01\0\0\0"s, starts("BM")},
      {"BMW is a car\n"s, starts("BM")},
      {"II*\x01"s, starts("II")},
      {"MM*\0"s, starts("MM")},
      {"RIFF\x1a\0\0\0WAVEfmt "s, starts("RI")},
  };
  for (const auto& c : cases) {
    std::string reason = decode(c.input).error;
    EXPECT_EQ(reason, c.reason) << hex(c.input);
    // "bitplot: NAME: reason" with a name of 20 characters. Counted, not
    // joined: gcc 14 takes the joined strings for an overflow and warns.
    if (reason.rfind("not a PBM image", 0) != 0) {
      EXPECT_LE(sizeof "bitplot: " - 1 + 20 + sizeof ": " - 1 + reason.size(), 79u) << reason;
    }
  }
}

// A byte that is not ASCII where a digit, a pixel or white space belongs
// is named by the character it starts where it is valid UTF-8, by name for
// the common ones that cannot be seen; else it is shown as \xHH. A control
// is never written as itself.
TEST(PbmDecode, NamesTheCharacterOfAByteThatIsNotAscii) {
  using namespace std::string_literals;
  auto pixel = [](const std::string& shown) {
    return "bad pixel character " + shown + " at row 1, column 2 (expected 0 or 1)";
  };
  struct {
    std::string input;
    std::string reason;
  } cases[] = {
      {"P1 2 1\n1\xc2\xa0"s, pixel("no-break space U+00A0")},
      {"P1 2 1\n1\xe3\x80\x80"s, pixel("ideographic space U+3000")},
      {"P1 2 1\n1\xef\xbb\xbf" "0"s, pixel("byte order mark U+FEFF")},
      {"P1 2 1\n1\xc3\xa9"s, pixel("U+00E9")},
      {"P1 2 1\n1\xf0\x9f\x98\x80"s, pixel("U+1F600")},
      {"P1 2 1\n1\xc2\x85"s, pixel("U+0085")},
      // Latin-1's no-break space, an overlong form, a sequence cut short.
      {"P1 2 1\n1\xa0"s, pixel("'\\xa0'")},
      {"P1 2 1\n1\xc0\xa0"s, pixel("'\\xc0'")},
      {"P1 2 1\n1\xe3\x80"s, pixel("'\\xe3'")},
      {"P1 2 1\n1\xe3\x80 1"s, pixel("'\\xe3'")},
      {"P1\xc2\xa0" "2 1\n"s,
       "no white space after the magic number P1 (found no-break space U+00A0)"},
      {"P1 \xe2\x80\x8b" "2 1\n"s,
       "malformed width: expected a digit, found zero-width space U+200B"},
      {"P1 2\xc2\xa0" "1\n"s, "malformed width: no-break space U+00A0 after 2"},
      {"P1 2 1\xe2\x80\xaf"s, "malformed height: narrow no-break space U+202F after 1"},
      {"P4 8 1\xc2\xa0"s,
       "no white space between the height and the raw raster (found no-break space "
       "U+00A0)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode(c.input).error, c.reason) << hex(c.input);
}

// A fault of the input and a failure of the system come back as different
// kinds, the latter with its errno, so that the caller can tell a refusal
// by the sandbox from the system's own error.
TEST(PbmDecode, TellsAFaultOfTheInputFromAFailedRead) {
  pbm_image image{};
  FILE* bad = temporary_file();
  std::fputs("P1 2 1\n1x", bad);
  std::rewind(bad);
  errno = EIO;
  pbm_result malformed = pbm_decode(bad, pbm_max_side, &image);
  std::fclose(bad);
  EXPECT_EQ(malformed.kind, pbm_malformed);
  EXPECT_EQ(malformed.error, 0);

  // A directory opens as a stream on Linux; its first read fails.
  FILE* folder = std::fopen("/", "rb");
  ASSERT_NE(folder, nullptr);
  pbm_result failed = pbm_decode(folder, pbm_max_side, &image);
  std::fclose(folder);
  EXPECT_EQ(failed.kind, pbm_read_failed);
  EXPECT_EQ(failed.error, EISDIR);
  EXPECT_EQ(std::string(failed.reason), std::string("read error: ") + std::strerror(EISDIR));
}

// Every raw row width from 1 to 24, padding bits set: exactly cols pixels
// come out, and the bytes after them are left alone.
TEST(PbmExpandRow, WritesExactlyTheRowsPixels) {
  // The same 24 bits as the string below, highest bit first: 0xA5 is 10100101, 0x3C is 00111100.
  const unsigned char packed[] = {0xA5, 0x3C, 0xFF};
  const std::string bits = "101001010011110011111111";
  for (int cols = 1; cols <= 24; ++cols) {
    // Eight bytes longer than the widest row tried, so that even 24 columns leave bytes to watch
    // for an overrun.
    unsigned char row[32];
    // 0xEE is neither pixel value, so a pixel left unwritten shows up as clearly as a byte written
    // past the end.
    std::memset(row, 0xEE, sizeof row);
    pbm_expand_row(packed, cols, row);
    for (int c = 0; c < cols; ++c)
      EXPECT_EQ(row[c], bits[c] - '0') << cols << " columns, pixel " << c;
    // With 11 columns, pixels 0 to 10 come from 0xA5 and the top three bits of 0x3C; the other
    // five bits, 11100, must not reach row[11] and beyond.
    for (int c = cols; c < 32; ++c)
      EXPECT_EQ(row[c], 0xEE) << cols << " columns: byte " << c << " written";
  }
}

// Rows carved from blocks: with blocks made small, images of a few
// hundred bytes cross many block edges, the last block short. Every row
// must hold its pixels, and no two rows may overlap.
TEST(PbmDecode, RowsAcrossManyBlocks) {
  std::mt19937 random(31);
  struct {
    int cols, rows;
    size_t block;
  } cases[] = {{37, 50, 100}, {8, 9, 16}, {64, 7, 64}, {5, 40, 7}, {100, 3, 50}};
  for (const auto& c : cases) {
    picture want = random_picture(c.cols, c.rows, 0.5, random);
    for (const std::string& bytes : {pbm_raw(want), pbm_plain(want)}) {
      std::string label = std::to_string(c.cols) + " x " + std::to_string(c.rows) +
                          ", blocks of " + std::to_string(c.block) +
                          (bytes[1] == '4' ? ", raw" : ", plain");
      FILE* in = temporary_file();
      std::fwrite(bytes.data(), 1, bytes.size(), in);
      std::rewind(in);
      size_t before = row_blocks_set_block_bytes(c.block);
      pbm_image image{};
      std::string error = pbm_decode(in, pbm_max_side, &image).reason;
      std::fclose(in);
      ASSERT_EQ(error, "") << label;
      std::vector<std::pair<std::uintptr_t, int>> starts;
      for (int r = 0; r < c.rows; ++r) {
        std::string row;
        for (int x = 0; x < c.cols; ++x)
          row += image.pixels[r][x] == 1 ? '#' : '.';
        EXPECT_EQ(row, want[static_cast<size_t>(r)]) << label << ", row " << r;
        starts.push_back({reinterpret_cast<std::uintptr_t>(image.pixels[r]), r});
      }
      // No two rows share a byte: each ends before the next in memory begins.
      std::sort(starts.begin(), starts.end());
      for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i].first - starts[i - 1].first, static_cast<std::uintptr_t>(c.cols))
            << label << ": rows " << starts[i - 1].second << " and " << starts[i].second
            << " overlap";
      pbm_free_image(&image);
      row_blocks_set_block_bytes(before);
    }
  }
}

} // namespace
