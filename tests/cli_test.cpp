// SPDX-License-Identifier: MIT
// The real binary: its command line, its output and its failures.
#include "support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const picture worked = {".##.", "#..#"};
const std::string worked_stream(
    "\x73\x00\x00\x00\x00\x03\x00\x01\x00"
    "\x6c\x01\x00\x01\x00\x02\x00\x01\x00"
    "\x70\x00\x00\x00\x00"
    "\x70\x03\x00\x00\x00",
    28);

std::string bitplot(const std::string& args) {
  return bitplot_command() + " " + args;
}

TEST(Cli, WorkedExampleFromEitherSpellingAndEitherSource) {
  scratch_dir dir;
  for (const std::string& image : {pbm_raw(worked), pbm_plain(worked)}) {
    dir.write("worked.pbm", image);
    struct {
      const char* how;
      std::string args;
      std::string input;
    } ways[] = {
        {"file operand", "worked.pbm", ""},
        {"standard input", "", image},
        {"operand -", "-", image},
        {"operand after --", "-- worked.pbm", ""},
    };
    for (const auto& way : ways) {
      run_result r = run_shell(dir, bitplot(way.args), way.input);
      EXPECT_EQ(r.status, 0) << way.how << ": " << r.err;
      EXPECT_EQ(hex(r.out), hex(worked_stream)) << way.how;
      EXPECT_EQ(r.err, "") << way.how;
    }
  }
}

TEST(Cli, OptionsAndOperandCount) {
  scratch_dir dir;
  dir.write("a.pbm", pbm_raw(worked));
  dir.write("-x.pbm", pbm_raw(worked));
  const std::string usage = "usage: bitplot [pbmfile]\n";
  struct {
    std::string args;
    int status;
    std::string out_starts;
    std::string err;
  } cases[] = {
      {"--help", 0, usage + "Convert a PBM bitmap", ""},
      {"-h", 0, usage + "Convert a PBM bitmap", ""},
      {"a.pbm --help", 0, usage, ""},
      {"--version", 0, "bitplot " BITPLOT_VERSION_TEXT "\nsandbox: " BITPLOT_SANDBOX_KIND "\n", ""},
      {"-x", 1, "", "bitplot: unknown option '-x'\n" + usage},
      // Options are read before the operands are counted or opened.
      {"nosuch.pbm --version extra", 0, "bitplot " BITPLOT_VERSION_TEXT "\n", ""},
      {"a.pbm a.pbm -x", 1, "", "bitplot: unknown option '-x'\n" + usage},
      // The manual's two examples of it, as it shows them.
      {"--version extra", 0, "bitplot " BITPLOT_VERSION_TEXT "\n", ""},
      {"a b -x", 1, "", "bitplot: unknown option '-x'\n" + usage},
      {"--verbose a.pbm", 1, "", "bitplot: unknown option '--verbose'\n" + usage},
      {"a.pbm a.pbm", 1, "", usage},
      {"a.pbm a.pbm a.pbm", 1, "", usage},
      {"a.pbm a.pbm a.pbm a.pbm", 1, "", usage},
      {"a.pbm -- a.pbm", 1, "", usage},
      {"-- -x.pbm", 0, worked_stream, ""},
      {"-- --help", 1, "", "bitplot: --help: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_shell(dir, bitplot(c.args));
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts) << c.args;
    if (c.out_starts.empty()) {
      EXPECT_EQ(r.out, "") << c.args;
    }
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

// Every failure: status 1, nothing on standard output, one line naming
// where and what.
TEST(Cli, FailuresNameTheFileAndTheProblem) {
  scratch_dir dir;
  dir.write("empty.pbm", "");
  dir.write("grey.pgm", "P5\n1 1\n255\n\x01");
  dir.write("short.pbm", "P4\n16 4\n\xff\xff\xff");
  dir.write("photo.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  dir.write("huge.pbm", "P4\n40000 2\n" + std::string(10000, '\xff'));
  // A header that claims 1 GiB of pixel bytes, then 256 full rows.
  dir.write("lying.pbm", "P4 32768 32768\n" + std::string(1 << 20, '\xff'));
  ASSERT_EQ(system(("mkdir '" + dir.path() + "/adir'").c_str()), 0);
  struct {
    std::string command;
    std::string input;
    std::string err;
  } cases[] = {
      {bitplot("nosuch.pbm"), "",
       "bitplot: nosuch.pbm: No such file or directory\n"},
      {bitplot("adir"), "", "bitplot: adir: Is a directory\n"},
      {bitplot("< adir"), "",
       "bitplot: standard input: read error: Is a directory\n"},
      {bitplot("empty.pbm"), "", "bitplot: empty.pbm: empty input\n"},
      {"mkfifo fifo && { : > fifo & } && " + bitplot("fifo"), "",
       "bitplot: fifo: empty input\n"},
      {bitplot(""), "", "bitplot: standard input: empty input\n"},
      {bitplot("''"), "", "bitplot: \"\": the file name is empty\n"},
      {bitplot("grey.pgm"), "",
       "bitplot: grey.pgm: not a PBM image: P5 is a greyscale image\n"},
      {bitplot(""), "P1 2 1\n1z",
       "bitplot: standard input: bad pixel character 'z' at row 1, column 2 "
       "(expected 0 or 1)\n"},
      {bitplot("short.pbm"), "",
       "bitplot: short.pbm: truncated raster: expected 8 bytes (4 rows of 2 bytes), "
       "found 3\n"},
      {bitplot("huge.pbm"), "",
       "bitplot: huge.pbm: image is 40000 x 2 pixels, too large to plot: plot "
       "coordinates reach only 32767, so neither side may exceed 32768\n"},
      // 200 MiB of address space is far below the 1 GiB the header claims:
      // the rows must not be allocated before their bytes arrive.
      {limit_memory(200) + bitplot("lying.pbm"), "",
       "bitplot: lying.pbm: truncated raster: expected 134217728 bytes "
       "(32768 rows of 4096 bytes), found 1048576\n"},
      {bitplot("empty.pbm > /dev/full"), "", "bitplot: empty.pbm: empty input\n"},
      // A blank at either end of a name is shown inside quotes.
      {bitplot("' '"), "", "bitplot: \" \": No such file or directory\n"},
      {bitplot("' scan.pbm'"), "", "bitplot: \" scan.pbm\": No such file or directory\n"},
      {bitplot("'scan.pbm '"), "", "bitplot: \"scan.pbm \": No such file or directory\n"},
      {bitplot("photo.png"), "",
       "bitplot: photo.png: a PNG image: convert it to PBM (see bitplot(1))\n"},
      {bitplot(""), "P1 2 1\n1\xc2\xa0" "0",
       "bitplot: standard input: bad pixel character no-break space U+00A0 at row 1, "
       "column 2 (expected 0 or 1)\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_shell(dir, c.command, c.input);
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_EQ(r.out, "") << c.command;
    EXPECT_EQ(r.err, c.err) << c.command;
  }
}

// A name from the command line cannot break a message's one line or reach
// the terminal as a control sequence: bytes below 0x20, DEL, the C1
// controls U+0080 to U+009F in UTF-8 and stray bytes 0x80 to 0x9F are shown
// as \xHH, other UTF-8 as itself. The program's name comes from a link to
// the binary named that way.
TEST(Cli, NamesInMessagesAreShownSafely) {
  scratch_dir dir;
  struct {
    const char* what;
    std::string name;
    std::string shown;
  } names[] = {
      {"line feed", "no\nsuch", "no\\x0asuch"},
      {"escape sequence", "\x1b[2Jx", "\\x1b[2Jx"},
      {"carriage return and tab", "a\rb\tc", "a\\x0db\\x09c"},
      {"DEL", "del\x7f", "del\\x7f"},
      {"UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
      {"CSI in UTF-8", "\xc2\x9b" "31mred", "\\xc2\\x9b31mred"},
      {"NEL in UTF-8", "a\xc2\x85z", "a\\xc2\\x85z"},
      {"a stray CSI byte", "\x9b" "31m", "\\x9b31m"},
      {"CSI after an overlong lead byte", "\xc0\x9b", "\xc0\\x9b"},
      {"0x9B inside a character", "\xe2\x80\x9bq", "\xe2\x80\x9bq"},
      {"no-break space, emoji", "\xc2\xa0\xf0\x9f\x98\x80", "\xc2\xa0\xf0\x9f\x98\x80"},
      {"Latin-1", "caf\xe9", "caf\xe9"},
  };
  // Made once, not in place in the table below: gcc 14's link-time
  // optimisation sees an overflow there that is not.
  const std::string link_command = "ln -sf " + bitplot_command() +
                                   " \"$(cat name)\" && \"./$(cat name)\" nosuch.pbm";
  for (const auto& n : names) {
    // The name reaches the shell through a file, so that no quoting of
    // ours stands between it and the program.
    dir.write("name", n.name);
    struct {
      std::string command;
      std::string err;
    } uses[] = {
        {bitplot("\"$(cat name)\""),
         "bitplot: " + n.shown + ": No such file or directory\n"},
        {bitplot("\"-$(cat name)\""),
         "bitplot: unknown option '-" + n.shown +
             "'\nusage: bitplot [pbmfile]\n"},
        {link_command,
         n.shown + ": nosuch.pbm: No such file or directory\n"},
    };
    for (const auto& use : uses) {
      run_result r = run_shell(dir, use.command);
      EXPECT_EQ(r.status, 1) << n.what << ": " << use.command;
      EXPECT_EQ(r.err, use.err) << n.what << ": " << use.command;
    }
  }
}

TEST(Cli, UnreadableFileGivesTheSystemsReason) {
  scratch_dir dir;
  std::string path = dir.write("locked.pbm", pbm_raw(worked));
  ASSERT_EQ(system(("chmod 000 '" + path + "'").c_str()), 0);
  // Root reads whatever the mode; drop to an unprivileged user for the run.
  std::string prefix;
  if (geteuid() == 0) {
    if (system("command -v setpriv > /dev/null") != 0)
      GTEST_SKIP() << "running as root without setpriv (Debian package util-linux)";
    ASSERT_EQ(system(("chmod 755 '" + dir.path() + "'").c_str()), 0);
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (system((prefix + "test -x " + bitplot_command()).c_str()) != 0)
      GTEST_SKIP() << "the unprivileged user cannot reach the binary";
  }
  run_result r = run_shell(dir, prefix + bitplot("locked.pbm"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "bitplot: locked.pbm: Permission denied\n");
}

// A terminal as standard output is refused before the input is read: the
// stream's bytes would reach it as escape sequences. Only standard output
// counts: the usual run has the terminal for its errors and its input, the
// stream redirected. Each run has a terminal of its own for whatever its
// command line does not redirect.
TEST(Cli, OnlyATerminalAsStandardOutputIsRefused) {
  if (std::string why = missing_terminal(); !why.empty())
    GTEST_SKIP() << why;
  scratch_dir dir;
  dir.write("image.pbm", pbm_raw(worked));
  const std::string refusal =
      "bitplot: standard output is a terminal: redirect it to a file or a plot filter\n";
  // The terminal sends a line's end as CR LF.
  const std::string on_terminal = refusal.substr(0, refusal.size() - 1) + "\r\n";
  struct {
    std::string args;
    int status;
    std::string terminal;  // what reaches the terminal
    std::string err;       // the file standard error went to, where it did
    std::string stream;    // the file standard output went to, where it did
  } cases[] = {
      {"image.pbm", 1, on_terminal, "", ""},
      {"< image.pbm", 1, on_terminal, "", ""},
      {"image.pbm 2> err", 1, "", refusal, ""},
      {"< image.pbm 2> err", 1, "", refusal, ""},
      {"image.pbm > out.plot", 0, "", "", worked_stream},
      {"< image.pbm > out.plot", 0, "", "", worked_stream},
      {"image.pbm > out.plot 2> err", 0, "", "", worked_stream},
  };
  for (const auto& c : cases) {
    std::remove((dir.path() + "/err").c_str());
    std::remove((dir.path() + "/out.plot").c_str());
    run_result r = run_in_terminal(dir, bitplot(c.args));
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, c.terminal) << c.args << ": " << hex(r.out);
    EXPECT_EQ(read_file(dir.path() + "/err"), c.err) << c.args;
    EXPECT_EQ(hex(read_file(dir.path() + "/out.plot")), hex(c.stream)) << c.args;
  }
}

} // namespace
