// SPDX-License-Identifier: MIT
// The Windows console program under wine: its streams must carry bytes
// unchanged, and its start-up must expand wildcards.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

std::string wine_bitplot(const std::string& args,
                         const std::string& exe = BITPLOT_WINDOWS_EXE) {
  return "wine '" + exe + "' " + args;
}

const picture worked = {".##.", "#..#"};

TEST(Windows, WorkedExampleFromAFileAndFromStandardInput) {
  scratch_dir dir;
  std::string image = pbm_raw(worked);
  dir.write("worked.pbm", image);
  std::string want = space_bytes(0, 0, 3, 1) + line_bytes(1, 1, 2, 1) +
                     point_bytes(0, 0) + point_bytes(3, 0);
  for (const std::string& args : {std::string("worked.pbm"), std::string()}) {
    run_result r = run_shell(dir, wine_bitplot(args), args.empty() ? image : "");
    EXPECT_EQ(r.status, 0) << args << r.err;
    EXPECT_EQ(hex(r.out), hex(want)) << args;
  }
}

// Eleven columns and rows put 0x0A in nearly every coordinate word: text-mode
// output would turn each into 0x0D 0x0A.
TEST(Windows, LineFeedBytesPassUnchanged) {
  scratch_dir dir;
  picture black(11, std::string(11, '#'));
  dir.write("square.pbm", pbm_raw(black));
  std::string want = space_bytes(0, 0, 10, 10);
  for (int y = 10; y >= 0; --y)
    want += line_bytes(0, y, 10, y);
  run_result r = run_shell(dir, wine_bitplot("square.pbm"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(hex(r.out), hex(want));
  r = run_shell(dir, wine_bitplot(""), pbm_raw(black));
  EXPECT_EQ(hex(r.out), hex(want));
}

// A larger image in both spellings, through many buffer refills on either
// side, gives exactly what the native build gives.
TEST(Windows, NoiseMatchesTheNativeBuild) {
  scratch_dir dir;
  std::mt19937 random(6);
  picture noise = random_picture(333, 201, 0.5, random);
  for (const std::string& image : {pbm_raw(noise), pbm_plain(noise)}) {
    dir.write("noise.pbm", image);
    run_result native = run_shell(dir, bitplot_command() + " noise.pbm");
    ASSERT_EQ(native.status, 0) << native.err;
    run_result windows = run_shell(dir, wine_bitplot(""), image);
    EXPECT_EQ(windows.status, 0) << windows.err;
    EXPECT_TRUE(windows.out == native.out)
        << "streams differ: " << windows.out.size() << " bytes from wine, "
        << native.out.size() << " native";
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
  scratch_dir dir;
  run_result r = run_shell(dir, std::string("'") + BITPLOT_CMAKE +
                                    "' -E tar xf '" + BITPLOT_WINDOWS_ZIP +
                                    "' && ls");
  ASSERT_EQ(r.status, 0) << "make windows-zip first: " << r.err;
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

int main(int argc, char** argv) {
  if (access(BITPLOT_WINDOWS_EXE, R_OK) != 0 ||
      std::system("command -v wine > /dev/null 2>&1") != 0) {
    std::puts("no Windows build (make windows, Debian g++-mingw-w64-x86-64) "
              "or no wine (Debian wine): skipped");
    return 77;
  }
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEPREFIX", BITPLOT_WINE_PREFIX, 1);
  // No Mono or Gecko prompts for a console program.
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  // The prefix is made, and every process its making started has ended
  // (wineserver -w), before the first run: a run that overlaps them can
  // see their messages or a half-written prefix. Then one persistent server
  // serves every run.
  if (std::system("mkdir -p \"$WINEPREFIX\" && "
                  "wine cmd /c exit > /dev/null 2>&1 && wineserver -w && "
                  "wineserver -p") != 0) {
    std::puts("wine does not start: skipped");
    return 77;
  }
  testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  if (std::system("wineserver -k") != 0)
    std::puts("wineserver did not stop");
  return status;
}
