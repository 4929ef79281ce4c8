// SPDX-License-Identifier: MIT
// The Windows console program under wine: its streams must carry bytes
// unchanged, and its start-up must expand wildcards. The program and its
// archive are built from the same sources as the native build.
#include "support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

std::string wine_bitplot(const std::string& args,
                         const std::string& exe = BITPLOT_WINDOWS_EXE) {
  // No debug chatter, no Mono or Gecko prompts for a console program.
  return "WINEPREFIX='" BITPLOT_WINE_PREFIX "' WINEDEBUG=-all "
         "WINEDLLOVERRIDES='mscoree,mshtml=' wine '" + exe + "' " + args;
}

const picture worked = {".##.", "#..#"};

// Each image from a file and from standard input. Eleven columns and rows
// put 0x0A in nearly every coordinate word: text-mode output would turn
// each into 0x0D 0x0A. The noise runs through many buffer refills on
// either side, in both spellings.
TEST(Windows, StreamsFromAFileAndFromStandardInput) {
  scratch_dir dir;
  picture black(11, std::string(11, '#'));
  std::string square = space_bytes(0, 0, 10, 10);
  for (int y = 10; y >= 0; --y)
    square += line_bytes(0, y, 10, y);
  std::mt19937 random(6);
  picture noise = random_picture(333, 201, 0.5, random);
  std::string noise_stream =
      space_bytes(0, 0, 332, 200) + runs_pixel_by_pixel(noise);
  struct {
    const char* label;
    std::string image;
    std::string want;
  } cases[] = {
      {"worked example",
       pbm_raw(worked),
       space_bytes(0, 0, 3, 1) + line_bytes(1, 1, 2, 1) + point_bytes(0, 0) +
           point_bytes(3, 0)},
      {"11 x 11 black", pbm_raw(black), square},
      {"raw noise", pbm_raw(noise, 1), noise_stream},
      {"plain noise", pbm_plain(noise), noise_stream},
  };
  for (const auto& c : cases) {
    dir.write("image.pbm", c.image);
    for (const std::string& args : {std::string("image.pbm"), std::string()}) {
      run_result r =
          run_shell(dir, wine_bitplot(args), args.empty() ? c.image : "");
      std::string how = std::string(c.label) + (args.empty() ? " from standard input" : " from a file");
      EXPECT_EQ(r.status, 0) << how << ": " << r.err;
      EXPECT_TRUE(r.out == c.want)
          << how << ": " << r.out.size() << " bytes, want " << c.want.size();
    }
  }
}

TEST(Windows, WildcardOperandIsExpandedByTheStartUp) {
  scratch_dir dir;
  dir.write("one.pbm", pbm_raw(worked));
  dir.write("two.pbm", pbm_raw(worked));
  // Quoted, so that the shell leaves the pattern to the program.
  run_result r = run_shell(dir, wine_bitplot("'*.pbm'"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "usage: bitplot [pbmfile]\n");
  r = run_shell(dir, wine_bitplot("'one.*'"));
  EXPECT_EQ(r.status, 0) << r.err;
}

// What a Windows user unpacks: the program, the licence, a README and the
// manual, text with CRLF line ends, and a program that converts the
// example exactly as the native build does.
TEST(Windows, ArchiveHoldsAWorkingProgramAndItsTexts) {
  if (std::string(BITPLOT_WINDOWS_ZIP).empty())
    GTEST_SKIP() << "the archive needs groff and zip (Debian packages "
                    "groff-base and zip)";
  scratch_dir dir;
  run_result r = run_shell(dir, std::string("'") + BITPLOT_CMAKE +
                                    "' -E tar xf '" + BITPLOT_WINDOWS_ZIP +
                                    "' && ls");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LICENSE.txt\nREADME.txt\nbitplot.exe\nbitplot.txt\n");
  for (const char* name : {"LICENSE.txt", "README.txt", "bitplot.txt"}) {
    std::string text = read_file(dir.path() + "/" + name);
    size_t line_feeds = 0;
    size_t bare = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line_feeds;
        bare += i == 0 || text[i - 1] != '\r';
      }
    }
    EXPECT_GT(line_feeds, 10u) << name;
    EXPECT_EQ(bare, 0u) << name << ": lines that end without CR";
  }
  run_result native =
      run_shell(dir, bitplot_command() + " '" + BITPLOT_EXAMPLE + "'");
  ASSERT_EQ(native.status, 0) << native.err;
  r = run_shell(dir, wine_bitplot(std::string("'") + BITPLOT_EXAMPLE + "'",
                                  dir.path() + "/bitplot.exe"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == native.out) << r.out.size() << " bytes from the "
                                   << "archive's program, "
                                   << native.out.size() << " native";
}

TEST(Windows, MissingFileIsReported) {
  scratch_dir dir;
  run_result r = run_shell(dir, wine_bitplot("nosuch.pbm"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "bitplot: nosuch.pbm: No such file or directory\n");
}

} // namespace
