// The Windows console program under wine: its streams must carry bytes
// unchanged, and its start-up must expand wildcards.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

std::string wine_bitplot(const std::string& args) {
  return std::string("wine '") + BITPLOT_WINDOWS_EXE + "' " + args;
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
    std::puts("no Windows build or no wine: skipped");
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
