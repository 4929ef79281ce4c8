// SPDX-License-Identifier: MIT
// The Windows console program under wine: its streams must carry bytes
// unchanged, its start-up must expand wildcards, any file name must open,
// and its messages must say what happened. The program and its archive are
// built from the same sources as the native build.
#include "support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// wine and its settings: its server's directory beside the prefix, not in
// /tmp, where wine would leave it; no debug chatter but the errors of its
// memory set-up (see run_wine), no Mono or Gecko prompts for a console
// program, no menu entries in the user's HOME, and a UTF-8 locale, in
// which wine reads the Unix names and arguments it hands to Windows
// programs.
const std::string wine = "WINEPREFIX='" BITPLOT_WINE_PREFIX "' TMPDIR='" BITPLOT_WINE_PREFIX
                         "-tmp' WINEDEBUG=-all,err+virtual "
                         "WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' "
                         "LC_ALL=C.UTF-8 wine ";

// Whether wine itself could not start the program, before any of its
// code ran, as it now and then cannot on a busy machine: the address of
// the shared user data was taken (wine says so on its memory channel and
// exits with status 1), or cmd could not start it ("Can't recognize" and
// cmd's status 9009, 49 here, which bitplot never gives).
bool wine_did_not_start(const run_result& r) {
  return r.err.find("wine: failed to map the shared user data") != std::string::npos ||
         (r.status == 9009 % 256 && r.err.find("Can't recognize") != std::string::npos);
}

// run_shell for a command that starts wine: a run that wine could not
// start is made once more; any other failure stands.
run_result run_wine(const scratch_dir& dir, const std::string& command,
                    const std::string& input = "") {
  run_result r = run_shell(dir, command, input);
  if (wine_did_not_start(r))
    r = run_shell(dir, command, input);
  return r;
}

std::string wine_bitplot(const std::string& args,
                         const std::string& exe = BITPLOT_WINDOWS_EXE) {
  return wine + "'" + exe + "' " + args;
}

const picture worked = {".##.", "#..#"};

// Runs the test's own probe of the system (windows_probe.cpp) under wine
// with args; built once for all the cases of a run.
run_result windows_probe(const std::string& args) {
  static scratch_dir dir;
  static const bool built =
      run_shell(dir, "'" BITPLOT_MINGW_CXX "' -municode -static '" BITPLOT_WINDOWS_PROBE
                     "' -o windows_probe.exe").status == 0;
  if (!built)
    return {-1, "", "windows_probe.cpp does not build"};
  return run_wine(dir, wine + "'" + dir.path() + "/windows_probe.exe' " + args);
}

// What the program must say for a Windows error code: the system's own
// text, as wine has it, as one line without its closing period.
std::string system_reason(int code) {
  run_result r = windows_probe("text " + std::to_string(code));
  EXPECT_EQ(r.status, 0) << "no text for Windows error " << code << ": " << r.err;
  std::string text = r.out;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' ||
                           text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  EXPECT_FALSE(text.empty()) << code;
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code << ": " << hex(text);
  return text;
}

// text with each line end CR LF, as the archive holds it.
std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text)
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// The columns a console gives the UTF-8 text: one a character.
size_t columns(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The widest line a console of 80 columns shows as one: the 80th column
// would push the line end onto a line of its own.
const size_t console_width = 79;

// Said of a file that another program holds, which the texts show.
const std::string in_use = "the file is in use by another program";

// Windows's error codes that the cases meet.
const int file_not_found = 2;      // ERROR_FILE_NOT_FOUND
const int disk_full = 112;         // ERROR_DISK_FULL
const int broken_pipe = 109;       // ERROR_BROKEN_PIPE
const int no_data = 232;           // ERROR_NO_DATA, a pipe being closed
const int pipe_not_connected = 233; // ERROR_PIPE_NOT_CONNECTED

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
          run_wine(dir, wine_bitplot(args), args.empty() ? c.image : "");
      std::string how = std::string(c.label) + (args.empty() ? " from standard input" : " from a file");
      EXPECT_EQ(r.status, 0) << how << ": " << r.err;
      EXPECT_TRUE(r.out == c.want)
          << how << ": " << r.out.size() << " bytes, want " << c.want.size();
    }
  }
}

// What a Windows user unpacks: the program, the licence, a README, the
// manual and the example, text with CRLF line ends; and the README's first
// command, run by cmd as it stands there in the unpacked folder, converts
// the example exactly as the native build does.
TEST(Windows, ArchiveHoldsAWorkingProgramAndItsTexts) {
  if (std::string(BITPLOT_WINDOWS_ZIP).empty())
    GTEST_SKIP() << "the archive needs zip (Debian package zip)";
  scratch_dir dir;
  run_result r = run_shell(dir, std::string("'") + BITPLOT_CMAKE +
                                    "' -E tar xf '" + BITPLOT_WINDOWS_ZIP +
                                    "' && ls");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LICENSE.txt\nREADME.txt\nbitplot.exe\nbitplot.txt\nsun.pbm\n");
  EXPECT_TRUE(read_file(dir.path() + "/sun.pbm") == read_file(BITPLOT_EXAMPLE));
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
  // The texts are the sources' own, read as a Windows console tool's.
  EXPECT_TRUE(read_file(dir.path() + "/bitplot.txt") ==
              crlf(read_file(BITPLOT_WINDOWS_MANUAL)));
  EXPECT_TRUE(read_file(dir.path() + "/README.txt") ==
              crlf(read_file(BITPLOT_WINDOWS_README)));
  // The program is stripped and carries its version resource: type 16,
  // with the name, the version and the licence in UTF-16.
  r = run_shell(dir, "x86_64-w64-mingw32-objdump -hpt bitplot.exe");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("no symbols"), std::string::npos);
  EXPECT_EQ(r.out.find(".debug"), std::string::npos);
  EXPECT_NE(r.out.find("Entry: ID: 0x000010"), std::string::npos) << "no version resource";
  std::string exe = read_file(dir.path() + "/bitplot.exe");
  for (std::string text : {std::string("bitplot.exe"), std::string(BITPLOT_WINDOWS_VERSION),
                           std::string("MIT licence")}) {
    std::string utf16;
    for (char c : text)
      utf16 += std::string(1, c) + '\0';
    EXPECT_NE(exe.find(utf16), std::string::npos) << text << " not in the version resource";
  }
  run_result native =
      run_shell(dir, bitplot_command() + " '" + BITPLOT_EXAMPLE + "'");
  ASSERT_EQ(native.status, 0) << native.err;
  std::string readme = read_file(BITPLOT_WINDOWS_README);
  size_t at = readme.find("\n  bitplot ");
  ASSERT_NE(at, std::string::npos);
  std::string first = readme.substr(at + 3, readme.find('\n', at + 1) - at - 3);
  EXPECT_EQ(first, "bitplot sun.pbm > sun.plot") << "the test reads the stream from sun.plot";
  r = run_wine(dir, wine + "cmd /c '" + first + "'");
  EXPECT_EQ(r.status, 0) << first << ": " << r.err;
  std::string stream = read_file(dir.path() + "/sun.plot");
  EXPECT_TRUE(stream == native.out) << first << ": " << stream.size() << " bytes from the "
                                    << "archive's program, " << native.out.size()
                                    << " native";
}

// Every conversion the texts show as a command line of its own (a file,
// standard input, cmd /c for PowerShell), typed into cmd as it stands, in
// a folder with the program, the example and an image.pbm: each writes
// the stream the native build makes of the image it names.
TEST(Windows, TheTextsConversionCommandsRunInCmd) {
  scratch_dir dir;
  dir.write("image.pbm", pbm_raw(worked));
  ASSERT_EQ(run_shell(dir, "cp '" BITPLOT_WINDOWS_EXE "' bitplot.exe && "
                           "cp '" BITPLOT_EXAMPLE "' sun.pbm").status, 0);
  size_t count = 0;
  for (const char* path : {BITPLOT_WINDOWS_README, BITPLOT_WINDOWS_MANUAL}) {
    std::string text = read_file(path);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = text.substr(start, end - start);
      bool plain = line.rfind("  bitplot ", 0) == 0 && line.find('|') == std::string::npos;
      if (!(plain || line.rfind("  cmd /c \"bitplot ", 0) == 0) ||
          line.find(".plot") == std::string::npos)
        continue;
      std::string command = line.substr(2);
      std::string image = command.find("sun.pbm") != std::string::npos ? "sun" : "image";
      ++count;
      run_result native = run_shell(dir, bitplot_command() + " " + image + ".pbm");
      ASSERT_EQ(native.status, 0) << native.err;
      dir.write("commands.bat", "@" + command + "\r\n");
      run_result r = run_wine(dir, "rm -f " + image + ".plot && " + wine + "cmd /c commands.bat");
      EXPECT_EQ(r.status, 0) << path << ": " << command << ": " << r.err;
      EXPECT_TRUE(read_file(dir.path() + "/" + image + ".plot") == native.out)
          << path << ": " << command;
    }
  }
  // README.txt's three and PowerShell's, bitplot.txt's two and its own.
  EXPECT_EQ(count, 7u);
}

// Windows's texts, README.txt and bitplot.txt, each as a Windows console
// tool's: plain text wrapped at 72 columns (example lines aside, which
// fit a console line, the recipe for pictures alone excepted), not
// justified, no man page's header, and nothing of a Linux system. The
// help, under wine, likewise.
TEST(Windows, TextsReadAsAWindowsToolsTexts) {
  const char* const unix_words[] = {"seccomp", "terminal", "kernel", "./-", "SIGPIPE",
                                    "SIGXFSZ", "filter", "/usr/", "zless", "BITPLOT(1)",
                                    "User Commands", "man ", "Unix plot(5)", "sandbox"};
  for (const char* path : {BITPLOT_WINDOWS_README, BITPLOT_WINDOWS_MANUAL}) {
    std::string text = read_file(path);
    for (const char* word : unix_words)
      EXPECT_EQ(text.find(word), std::string::npos) << path << ": " << word;
    EXPECT_NE(text.find("wsl --install -d Debian"), std::string::npos) << path;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = text.substr(start, end - start);
      if (line.rfind("  bitplot", 0) == 0) {
        EXPECT_LE(columns(line.substr(2)), console_width) << path << ": " << line;
      } else if (line.rfind("  magick", 0) != 0) {
        EXPECT_LE(line.size(), 75u) << path << ": " << line;
      }
      if (!line.empty() && line[0] != ' ') {
        EXPECT_EQ(line.find("  "), std::string::npos) << path << ", justified: " << line;
      }
    }
  }
}

// Every example message in README.txt and bitplot.txt is what the
// program prints. Where the example shows Windows's English text for an
// error, the program, under wine, must print wine's text for the same
// code in its place.
TEST(Windows, TheTextsShowTheMessagesTheProgramPrints) {
  const std::string not_found = "The system cannot find the file specified";
  struct example {
    std::string message;  // as the texts show it
    std::string setup;    // shell commands that make the case
    std::string args;
    std::string windows_text;  // Windows's English text the message holds
    int code;                  // and its error code
  };
  const example examples[] = {
      {"bitplot: scan.pbm: " + not_found, "", "scan.pbm", not_found, file_not_found},
      {"bitplot: image.pbm: " + not_found, "", "image.pbm", not_found, file_not_found},
      {"bitplot: scans: a folder, not a file", "mkdir scans", "scans", "", 0},
      {"bitplot: CON: a device name, like CON or NUL, not a file", "", "CON",
       "", 0},
      {"bitplot: a|b.pbm: no name may hold < > : \" | ? * or control codes", "",
       "'a|b.pbm'", "", 0},
      {"bitplot: no file matches zz*.pbm", "", "'zz*.pbm'", "", 0},
      {"bitplot: \"\": the file name is empty", "", "''", "", 0},
      {"bitplot: photo.pgm: not a PBM image: P5 is a greyscale image",
       "printf 'P5 1 1 255 x' > photo.pgm", "photo.pgm", "", 0},
      {"bitplot: scan.pbm: truncated: found 3 of 8 bytes",
       "printf 'P4\\n16 4\\n\\377\\377\\377' > scan.pbm", "scan.pbm", "", 0},
      {"bitplot: big.pbm: 40000 x 2 pixels, a side over 32768",
       "printf 'P4 40000 2\\n' > big.pbm", "big.pbm", "", 0},
      {"bitplot: photo.png: a PNG image: convert it to PBM (see README.txt)",
       "printf '\\211PNG\\r\\n\\032\\n' > photo.png", "photo.png", "", 0},
      {"bitplot: scan.pbm: row 1, column 2: no-break space, not 0 or 1",
       "printf 'P1 2 1\\n1\\302\\240' > scan.pbm", "scan.pbm", "", 0},
      // A plain PBM as Notepad saves it in UTF-16 LE and BE, and in UTF-8
      // with BOM.
      {"bitplot: note.pbm: saved as UTF-16 LE: save it as ANSI or UTF-8",
       "printf '\\377\\376P\\0001\\000' > note.pbm", "note.pbm", "", 0},
      {"bitplot: image.pbm: saved as UTF-16 LE: save it as ANSI or UTF-8",
       "printf '\\377\\376P\\0001\\000' > image.pbm", "image.pbm", "", 0},
      {"bitplot: note.pbm: saved as UTF-16 BE: save it as ANSI or UTF-8",
       "printf '\\376\\377\\000P\\0001' > note.pbm", "note.pbm", "", 0},
      {"bitplot: note.pbm: saved as UTF-8 with BOM: save it as UTF-8",
       "printf '\\357\\273\\277P1' > note.pbm", "note.pbm", "", 0},
      {"bitplot: invalid switch '/x' (bitplot /? shows the help)", "", "/x", "", 0},
      {"bitplot: *.pbm: matches 2 files, but bitplot converts one",
       ": > one.pbm; : > two.pbm", "'*.pbm'", "", 0},
      {"bitplot: 2 files given: to name \"holiday photo.pbm\", put it in quotes",
       ": > 'holiday photo.pbm'", "holiday photo.pbm", "", 0},
      {"bitplot: 2 files given (one.pbm, two.pbm), but it converts one", "",
       "one.pbm two.pbm", "", 0},
  };
  for (const example& e : examples) {
    scratch_dir dir;
    std::string want = e.message;
    if (e.code != 0) {
      size_t at = want.find(e.windows_text);
      ASSERT_NE(at, std::string::npos) << want;
      want.replace(at, e.windows_text.size(), system_reason(e.code));
    }
    run_result r = run_wine(dir, (e.setup.empty() ? "" : e.setup + " && ") +
                                      wine_bitplot(e.args) + " < /dev/null");
    EXPECT_EQ(r.status, 1) << e.args;
    EXPECT_EQ(r.err.substr(0, r.err.find("\r\n")), want) << e.args;
    EXPECT_LE(columns(e.message), console_width) << e.message;
  }
  // Shown by the texts, and printed as the tests above and below check.
  std::vector<std::string> shown = {
      "bitplot: scan.pbm: " + in_use,
      "bitplot: standard output is the console: redirect it to a file (> image.plot)",
      "bitplot: WHERE: WHAT"};
  for (const example& e : examples)
    shown.push_back(e.message);
  for (const char* path : {BITPLOT_WINDOWS_README, BITPLOT_WINDOWS_MANUAL}) {
    std::string text = read_file(path);
    int messages = 0;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      if (text.compare(start, 11, "  bitplot: ") != 0)
        continue;
      ++messages;
      std::string line = text.substr(start + 2, end - start - 2);
      EXPECT_NE(std::find(shown.begin(), shown.end(), line), shown.end())
          << path << " shows a message no case checks: " << line;
    }
    EXPECT_GE(messages, 6) << path;
  }
}

// Every message, for every name of up to 20 characters, fits a console
// line of 80 columns (79, so that the line end does not wrap); a longer
// name makes it longer by no more than its own length. Each case is run
// with its name # filled out to 20 characters and to 60; NAME in the setup
// is that name, FILL the filling. The images' sizes are the widest the
// cases allow (10-digit header numbers, 32768 a side) or 1000 a side,
// where a pixel's row and column are named.
TEST(Windows, EveryMessageOfANameUpTo20CharactersFitsAConsoleLine) {
  const std::string pixels_then = "{ printf 'P1 1000 1000\\n'; head -c 999999 /dev/zero | tr "
                                  "'\\0' 0; printf ";
  struct {
    std::string name;   // the name as the message shows it, # to be filled
    std::string setup;  // makes the file NAME, or what the case needs
    std::string args;   // NAME when empty
  } cases[] = {
      {"#.pbm", "", ""},
      {"#", "mkdir NAME", ""},
      {"#/com1.pbm", "mkdir FILL", ""},
      {"#|.pbm", "", "'NAME'"},
      {"#*.pbm", "", "'NAME'"},
      {"/#", "", ""},
      {"", "", "''"},
      {"", "", "' '"},
      {"#1.pbm", "", "NAME FILL2.pbm FILL3.pbm"},
      {"#*.pbm", ": > FILL1.pbm; : > FILL2.pbm", "'NAME'"},
      {"# 2024.pbm", ": > 'NAME'", "NAME"},
      {"#.pbm", "printf '\\377\\376P\\0001\\000'", ""},
      {"#.pbm", "printf '\\376\\377\\000P\\0001'", ""},
      {"#.pbm", "printf '\\357\\273\\277P1'", ""},
      {"#.pbm", "printf x", ""},
      {"#.pbm", "printf '\\377\\377'", ""},
      {"#.pbm", "printf '\\211PNG\\r\\n\\032\\n'", ""},
      {"#.pbm", "printf '\\377\\330\\377\\340'", ""},
      {"#.pbm", "printf 'GIF89a'", ""},
      {"#.pbm", "printf 'BM\\066\\0\\0\\0\\0\\0\\0\\0'", ""},
      {"#.pbm", "printf 'II*\\0'", ""},
      {"#.pbm", "printf 'RIFF\\032\\0\\0\\0WEBP'", ""},
      {"#.pbm", "printf 'P6 1 1 255 xxx'", ""},
      {"#.pbm", "printf 'P7\\n'", ""},
      {"#.pbm", "printf P1x", ""},
      {"#.pbm", "printf 'P1\\364\\217\\277\\277'", ""},
      {"#.pbm", "printf 'P1 x'", ""},
      {"#.pbm", "printf 'P1 \\342\\200\\257'", ""},
      {"#.pbm", "printf 'P1 '", ""},
      {"#.pbm", "printf 'P1 99999999999 1'", ""},
      {"#.pbm", "printf 'P1 1 99999999999'", ""},
      {"#.pbm", "printf 'P1 2147483647\\342\\200\\257'", ""},
      {"#.pbm", "printf 'P1 1 2147483647x'", ""},
      {"#.pbm", "printf 'P4 2 2x'", ""},
      {"#.pbm", "printf 'P4 2 2\\342\\200\\257'", ""},
      {"#.pbm", "printf 'P4 2 2'", ""},
      {"#.pbm", "printf 'P4 2 2 #'", ""},
      {"#.pbm", "printf 'P4 2147483647 2147483647 '", ""},
      {"#.pbm", "printf 'P4 32768 32768 xx'", ""},
      {"#.pbm", "printf 'P1 32768 32768 0 1'", ""},
      {"#.pbm", pixels_then + "x; }", ""},
      {"#.pbm", pixels_then + "'\\302\\240'; }", ""},
      {"#.pbm", pixels_then + "'\\342\\200\\257'; }", ""},
      {"#.pbm", pixels_then + "'\\364\\217\\277\\277'; }", ""},
      {"#.pbm", pixels_then + "'\\240'; }", ""},
  };
  auto replace_all = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
    return text;
  };
  for (size_t length : {20, 60}) {
    for (const auto& c : cases) {
      std::string fill = c.name.empty() ? "" : std::string(length + 1 - c.name.size(), 'h');
      std::string name = replace_all(c.name, "#", fill);
      std::string args = c.args.empty() ? name : c.args;
      std::string setup = c.setup;
      if (setup.rfind("printf", 0) == 0 || setup.rfind("{", 0) == 0)
        setup += " > 'NAME'";
      for (std::string* text : {&args, &setup}) {
        *text = replace_all(*text, "NAME", name);
        *text = replace_all(*text, "FILL", fill);
      }
      scratch_dir dir;
      run_result r = run_wine(dir, (setup.empty() ? "" : setup + " && ") +
                                        wine_bitplot(args) + " < /dev/null");
      std::string label = setup + ", " + args;
      EXPECT_EQ(r.status, 1) << label;
      EXPECT_NE(r.err, "") << label;
      for (size_t start = 0, end; (end = r.err.find("\r\n", start)) != std::string::npos;
           start = end + 2) {
        std::string line = r.err.substr(start, end - start);
        EXPECT_LE(columns(line), console_width + (length > 20 ? columns(name) : 0))
            << label << ": " << line;
      }
    }
  }
  // The output's failures name standard output.
  scratch_dir dir;
  dir.write("holiday1.pbm", pbm_raw(worked));
  run_result full = run_wine(dir, wine_bitplot("holiday1.pbm") + " > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_LE(columns(full.err.substr(0, full.err.find("\r\n"))), console_width) << full.err;
}

// Names outside any ANSI code page: Cyrillic, CJK with a Latin accent, and
// an emoji beyond the Basic Multilingual Plane (a UTF-16 surrogate pair).
// Each opens as the operand, through a wildcard that matches it alone, and
// from cmd; a missing one is named in the message with its bytes intact.
TEST(Windows, AnyFileNameOpensAndIsNamedAsTyped) {
  if (std::string why = missing_terminal(); !why.empty())
    GTEST_SKIP() << why;
  scratch_dir dir;
  // cmd finds the program in its own directory by its Windows name.
  run_result copied = run_shell(dir, "cp '" BITPLOT_WINDOWS_EXE "' bitplot.exe");
  ASSERT_EQ(copied.status, 0) << copied.err;
  const std::string stream = space_bytes(0, 0, 3, 1) + line_bytes(1, 1, 2, 1) +
                             point_bytes(0, 0) + point_bytes(3, 0);
  // Wine's console shows each half of a surrogate pair as U+FFFD, where
  // Windows' shows the character: the emoji is not looked for there.
  struct {
    const char* what;
    std::string name;
    std::string pattern;
    bool in_wine_console;
  } names[] = {
      {"Cyrillic", "\xd0\xb6.pbm", "\xd0\xb6*", true},
      {"CJK and Latin", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e-caf\xc3\xa9.pbm",
       "\xe6\x97\xa5*", true},
      {"emoji", "\xf0\x9f\x98\x80.pbm", "\xf0\x9f\x98\x80*", false},
  };
  for (const auto& n : names)
    dir.write(n.name, pbm_raw(worked));
  const std::string not_found = system_reason(file_not_found);
  for (const auto& n : names) {
    // The names reach the shell through files, so that no quoting of ours
    // stands between them and the programs.
    dir.write("name", n.name);
    dir.write("pattern", n.pattern);
    dir.write("missing", "nosuch-" + n.name);
    struct {
      const char* how;
      std::string command;
    } ways[] = {
        {"operand", wine + "bitplot.exe \"$(cat name)\""},
        {"wildcard", wine + "bitplot.exe \"$(cat pattern)\""},
        {"cmd", wine + "cmd /c \"bitplot.exe $(cat name)\""},
        {"cmd and a wildcard", wine + "cmd /c \"bitplot.exe $(cat pattern)\""},
    };
    for (const auto& way : ways) {
      run_result r = run_wine(dir, way.command);
      EXPECT_EQ(r.status, 0) << n.what << ", " << way.how << ": " << r.err;
      EXPECT_TRUE(r.out == stream) << n.what << ", " << way.how << ": " << hex(r.out);
    }
    run_result r = run_wine(dir, wine + "bitplot.exe \"$(cat missing)\"");
    EXPECT_EQ(r.status, 1) << n.what;
    EXPECT_EQ(r.err, "bitplot: nosuch-" + n.name + ": " + not_found + "\r\n")
        << n.what << ": " << hex(r.err);
    // Redirected to a file by cmd, as to the pipe above, the message is
    // UTF-8, which spells every name whole, as no console code page does.
    r = run_wine(dir, "rm -f err.txt && " + wine +
                          "cmd /c \"bitplot.exe $(cat missing) 2> err.txt\"");
    EXPECT_EQ(r.status, 1) << n.what << ": " << r.err;
    EXPECT_EQ(read_file(dir.path() + "/err.txt"),
              "bitplot: nosuch-" + n.name + ": " + not_found + "\r\n")
        << n.what;
    // In a console window (a terminal wine makes a console of) the name
    // must show as its characters, not as code-page bytes.
    if (!n.in_wine_console)
      continue;
    r = run_in_terminal(dir, wine + "bitplot.exe \"$(cat missing)\" > /dev/null");
    EXPECT_NE(r.out.find("bitplot: nosuch-" + n.name + ": " + not_found),
              std::string::npos)
        << n.what << ": " << hex(r.out);
  }
  // A console window as standard output is refused, in a console's words.
  run_result console = run_in_terminal(dir, wine + "bitplot.exe \"$(cat name)\"");
  EXPECT_NE(console.out.find("bitplot: standard output is the console: redirect it to a "
                             "file (> image.plot)\r"),
            std::string::npos)
      << hex(console.out);
  // Several matches are several operands, whatever their names.
  run_result r = run_wine(dir, wine + "bitplot.exe '*.pbm'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "bitplot: *.pbm: matches 3 files, but bitplot converts one\r\n"
                   "usage: bitplot [pbmfile]\r\n");
}

// A reader that leaves: the run ends at once, saying so in Windows's
// words for a pipe with no reader (wine's is ERROR_PIPE_NOT_CONNECTED).
TEST(Windows, AReaderThatLeavesIsABrokenPipe) {
  scratch_dir dir;
  std::mt19937 random(9);
  dir.write("big.pbm", pbm_raw(random_picture(2000, 2000, 0.5, random)));
  run_result r = run_wine(
      dir, "{ " + wine_bitplot("big.pbm") + "; echo $? > status; } | head -c 100 > /dev/null; "
           "exit $(cat status)");
  EXPECT_EQ(r.status, 1);
  bool pipe_reason = false;
  for (int code : {broken_pipe, no_data, pipe_not_connected})
    pipe_reason |= r.err == "bitplot: standard output: " + system_reason(code) + "\r\n";
  EXPECT_TRUE(pipe_reason) << r.err;
}

// What a Windows user can meet, in the words that say what happened, each
// message one line ending in CR LF as Windows text does; /? is the help.
TEST(Windows, MessagesSayWhatHappenedInWindowsText) {
  scratch_dir dir;
  ASSERT_EQ(run_shell(dir, "mkdir afolder").status, 0);
  const std::string invalid = "no name may hold < > : \" | ? * or control codes";
  const std::string device = "a device name, like CON or NUL, not a file";
  struct {
    const char* what;
    std::string arg;
    std::string err;
  } cases[] = {
      {"a folder", "afolder", "bitplot: afolder: a folder, not a file\r\n"},
      {"a forbidden character", "a|b.pbm", "bitplot: a|b.pbm: " + invalid + "\r\n"},
      {"another", "a<b.pbm", "bitplot: a<b.pbm: " + invalid + "\r\n"},
      {"NUL", "NUL", "bitplot: NUL: " + device + "\r\n"},
      {"CON", "CON", "bitplot: CON: " + device + "\r\n"},
      {"COM1 with an extension", "com1.pbm", "bitplot: com1.pbm: " + device + "\r\n"},
      {"a missing file", "nosuch.pbm",
       "bitplot: nosuch.pbm: " + system_reason(file_not_found) + "\r\n"},
      {"an empty name", "", "bitplot: \"\": the file name is empty\r\n"},
  };
  for (const auto& c : cases) {
    run_result r = run_wine(dir, wine_bitplot("'" + c.arg + "'") + " < /dev/null");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what << ": " << hex(r.err);
    EXPECT_EQ(r.out, "") << c.what;
  }
  // A full disk, in Windows's words.
  dir.write("image.pbm", pbm_raw(worked));
  run_result full = run_wine(dir, wine_bitplot("image.pbm") + " > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "bitplot: standard output: " + system_reason(disk_full) + "\r\n");
  // The help, as Windows tools give it, read as a Windows text: nothing
  // of a Unix terminal, filter or signal.
  for (const char* ask : {"/?", "-?", "-h", "--help"}) {
    run_result help = run_wine(dir, wine_bitplot(std::string("'") + ask + "'"));
    EXPECT_EQ(help.status, 0) << ask;
    EXPECT_EQ(help.out.rfind("usage: bitplot [pbmfile]\r\n", 0), 0u) << ask << help.out;
    EXPECT_NE(help.out.find("Ctrl+Z, then Enter"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("/?, -?"), std::string::npos) << help.out;
    for (const char* unix_word : {"SIGPIPE", "terminal", "filter", "Unix", "sandbox"})
      EXPECT_EQ(help.out.find(unix_word), std::string::npos) << unix_word << ": " << help.out;
    EXPECT_EQ(help.out.find("\n"), help.out.find("\r\n") + 1) << hex(help.out);
    for (size_t start = 0, end; (end = help.out.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      EXPECT_LE(columns(help.out.substr(start, end - start)), console_width)
          << ask << ": " << help.out.substr(start, end - start);
    }
    EXPECT_EQ(help.err, "") << ask;
  }
  // The version alone: the sandbox is the Linux builds'.
  run_result version = run_wine(dir, wine_bitplot("--version"));
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("bitplot " BITPLOT_WINDOWS_VERSION, 0), 0u) << version.out;
  EXPECT_EQ(version.out.find("\r\n"), version.out.size() - 2) << hex(version.out);
}

// Switches as Windows tools take them: one that names no file is an
// invalid switch, wherever it stands; a path from the drive's root that
// names a file is that file. "--" ends the switches. Several operands are
// counted, with the likely cause as far as it can be told: a wildcard
// that the start-up expanded, as typed; the parts of an existing name
// with blanks, that name quoted; or else the operands themselves, as many
// as fit a console line.
TEST(Windows, SwitchesAndOperandsAreTakenAsWindowsToolsTakeThem) {
  scratch_dir dir;
  dir.write("one.pbm", pbm_raw(worked));
  dir.write("two.pbm", pbm_raw(worked));
  dir.write("holiday photo.pbm", pbm_raw(worked));
  ASSERT_EQ(run_shell(dir, "mkdir 'my scans'").status, 0);
  const std::string usage = "usage: bitplot [pbmfile]\r\n";
  auto invalid = [](const std::string& arg) {
    return "bitplot: invalid switch '" + arg + "' (bitplot /? shows the help)\r\n";
  };
  auto given = [&usage](const std::string& count_and_files) {
    return "bitplot: " + count_and_files + ", but it converts one\r\n" + usage;
  };
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c)
    letters += std::string(letters.empty() ? "" : " ") + c;
  const std::string stream = space_bytes(0, 0, 3, 1) + line_bytes(1, 1, 2, 1) +
                             point_bytes(0, 0) + point_bytes(3, 0);
  struct {
    std::string args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"/h", 1, "", invalid("/h")},
      {"/help", 1, "", invalid("/help")},
      {"/x one.pbm", 1, "", invalid("/x")},
      {"one.pbm /nosuch.pbm", 1, "", invalid("/nosuch.pbm")},
      {"-x", 1, "", invalid("-x")},
      {"\"$PWD/one.pbm\"", 0, stream, ""},
      {"-- /x", 1, "", "bitplot: /x: " + system_reason(file_not_found) + "\r\n"},
      {"one.pbm two.pbm", 1, "", given("2 files given (one.pbm, two.pbm)")},
      {"my scan.pbm", 1, "", given("2 files given (my, scan.pbm)")},
      {"my scans", 1, "", given("2 files given (my, scans)")},
      {"a b c", 1, "", given("3 files given (a, b, c)")},
      {letters, 1, "", given("26 files given (a, b, c, d, e, f, g and 19 more)")},
      {"holiday photo.pbm", 1, "",
       "bitplot: 2 files given: to name \"holiday photo.pbm\", put it in quotes\r\n" + usage},
      // Quoted, so that the shell leaves the pattern to the start-up.
      {"'one.*'", 0, stream, ""},
      {"'*.pbm'", 1, "",
       "bitplot: *.pbm: matches 3 files, but bitplot converts one\r\n" + usage},
      {"'o*.pbm' two.pbm", 1, "", given("2 files given (one.pbm, two.pbm)")},
      {"'*.pbm' two.pbm", 1, "",
       "bitplot: *.pbm: matches 4 files, but bitplot converts one\r\n" + usage},
      // A pattern that matched nothing reaches the program as typed.
      {"'zz*.pbm'", 1, "", "bitplot: no file matches zz*.pbm\r\n"},
      {"'zz*.pbm' one.pbm", 1, "", given("2 files given (zz*.pbm, one.pbm)")},
  };
  for (const auto& c : cases) {
    run_result r = run_wine(dir, wine_bitplot(c.args) + " < /dev/null");
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(r.out == c.out) << c.args << ": " << hex(r.out);
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_LE(columns(r.err.substr(0, r.err.find("\r\n"))), console_width) << r.err;
  }
}

// The application manifest, read back from the program's resources by
// the system's own calls, declares long paths; and a path past the 260
// characters of MAX_PATH opens (wine enforces no limit, so this shows
// that nothing of the program's own stands in the way).
TEST(Windows, ManifestDeclaresLongPathsAndALongPathOpens) {
  run_result manifest = windows_probe("manifest '" BITPLOT_WINDOWS_EXE "'");
  ASSERT_EQ(manifest.status, 0) << "no RT_MANIFEST resource 1: " << manifest.err;
  const std::string& xml = manifest.out;
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << xml;
  size_t settings = xml.find(
      "<windowsSettings xmlns:ws2=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">");
  size_t aware = xml.find("<ws2:longPathAware>true</ws2:longPathAware>");
  EXPECT_NE(settings, std::string::npos) << xml;
  EXPECT_NE(aware, std::string::npos) << xml;
  EXPECT_LT(settings, aware) << xml;
  EXPECT_LT(aware, xml.find("</windowsSettings>")) << xml;
  EXPECT_NE(xml.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << xml;

  scratch_dir dir;
  std::string folder = ".";
  for (int i = 0; i < 6; ++i)
    folder += "/" + std::string(50, static_cast<char>('a' + i));
  ASSERT_EQ(run_shell(dir, "mkdir -p " + folder).status, 0);
  std::string path = dir.path() + "/" + folder.substr(2) + "/image.pbm";
  ASSERT_GT(path.size(), 260u);
  dir.write(folder.substr(2) + "/image.pbm", pbm_raw(worked));
  run_result r = run_wine(dir, wine_bitplot("'" + path + "'"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == space_bytes(0, 0, 3, 1) + line_bytes(1, 1, 2, 1) + point_bytes(0, 0) +
                           point_bytes(3, 0))
      << hex(r.out);
}

// A file that another program holds without sharing it is said to be in
// use. The holder is a Windows program of the test's own, which keeps the
// file open until its standard input, a pipe, ends. It says "held" into a
// FIFO that the test reads: the read ends with the word however long wine
// takes, or at once with nothing if the holder dies. The FIFOs are made
// anew, so that a second try of run_wine starts clean.
TEST(Windows, AFileAnotherProgramHoldsIsInUse) {
  scratch_dir dir;
  dir.write("hold.cpp", "#include <windows.h>\n#include <cstdio>\n"
                        "int wmain(int, wchar_t** argv) {\n"
                        "  if (CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,\n"
                        "                  OPEN_EXISTING, 0, nullptr) == INVALID_HANDLE_VALUE)\n"
                        "    return 2;\n"
                        "  std::puts(\"held\");\n"
                        "  std::fflush(stdout);\n"
                        "  std::getchar();\n"
                        "}\n");
  dir.write("locked.pbm", pbm_raw(worked));
  run_result built = run_shell(dir, "'" BITPLOT_MINGW_CXX "' -municode hold.cpp -o hold.exe");
  ASSERT_EQ(built.status, 0) << built.err;
  run_result r = run_wine(
      dir, "rm -f ctl held && mkfifo ctl held && "
           "{ " + wine + "./hold.exe locked.pbm < ctl > held 2> /dev/null & } && "
           "exec 3> ctl && read -r said < held; case $said in held*) ;; *) exit 3 ;; esac; " +
               wine_bitplot("locked.pbm") + "; status=$?; exec 3>&-; wait; exit $status");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "bitplot: locked.pbm: " + in_use + "\r\n")
      << hex(r.err);
  EXPECT_EQ(r.out, "");
}

// The Windows texts' recipe for viewing the stream through WSL, as it
// stands there, with the Windows program under wine and a wsl that runs
// its command here, where plotutils is Debian's: the picture of the
// archive's example is the bitmap, pixel for pixel, at the size that the
// texts read from its header.
TEST(Windows, TheRecipeForViewingThroughWslWorks) {
  std::string missing = missing_program("plot", "plotutils");
  if (missing.empty())
    missing = missing_program("compare", "imagemagick");
  if (!missing.empty())
    GTEST_SKIP() << missing;
  scratch_dir dir;
  ASSERT_EQ(run_shell(dir, "cp '" BITPLOT_WINDOWS_EXE "' bitplot.exe && "
                           "cp '" BITPLOT_EXAMPLE "' sun.pbm").status, 0);
  for (const char* path : {BITPLOT_WINDOWS_README, BITPLOT_WINDOWS_MANUAL}) {
    std::string text = read_file(path);
    size_t at = text.find("\n  bitplot sun.pbm | wsl ");
    ASSERT_NE(at, std::string::npos) << path;
    std::string recipe = text.substr(at + 3, text.find('\n', at + 1) - at - 3);
    dir.write("recipe.sh", "wsl() { [ \"$1\" = -d ] && shift 2; \"$@\"; }\n"
                           "bitplot() { " + wine + "./bitplot.exe \"$@\"; }\n" + recipe + "\n");
    run_result r = run_wine(dir, "rm -f sun.png && sh ./recipe.sh && "
                                  "compare -metric AE sun.pbm sun.png null: 2>&1");
    EXPECT_EQ(r.status, 0) << path << ": " << recipe << ": " << r.err;
    // The count is the answer's first word: ImageMagick 7.1 adds "(share)".
    EXPECT_EQ(r.out.substr(0, r.out.find(' ')), "0") << path << ": pixels that differ: " << r.out;
  }
}

// The Windows README's recipe for pictures, as it stands there, with the
// Windows program under wine and ImageMagick 6's convert standing in for
// ImageMagick 7's magick: the same stream as the Linux build's.
TEST(Windows, TheReadmeRecipeForPicturesWorks) {
  std::string missing = missing_program("convert", "imagemagick");
  if (!missing.empty())
    GTEST_SKIP() << missing;
  std::string readme = read_file(BITPLOT_WINDOWS_README);
  size_t at = readme.find("\n  magick ");
  ASSERT_NE(at, std::string::npos);
  std::string recipe = readme.substr(at + 3, readme.find('\n', at + 1) - at - 3);
  scratch_dir dir;
  ASSERT_EQ(run_shell(dir, "cp '" BITPLOT_WINDOWS_EXE "' bitplot.exe && "
                           "convert -size 40x30 xc:none -fill gray10 -draw 'circle 20,15 20,4' photo.png")
                .status,
            0);
  dir.write("recipe.sh", "magick() { convert \"$@\"; }\n"
                         "bitplot() { " + wine + "./bitplot.exe \"$@\"; }\n" + recipe + "\n");
  run_result r = run_wine(dir, "sh ./recipe.sh && convert photo.png -background white -flatten "
                                "-threshold 50% pbm:- | " + bitplot_command() + " > linux.plot");
  ASSERT_EQ(r.status, 0) << recipe << ": " << r.err;
  std::string stream = read_file(dir.path() + "/photo.plot");
  EXPECT_GT(stream.size(), 9u);
  EXPECT_TRUE(stream == read_file(dir.path() + "/linux.plot")) << recipe;
}

// The texts' way to read the exit code in cmd, echo %ERRORLEVEL% after the
// run, shows 1 after a failure and 0 after a conversion. cmd expands the
// variable as it reads a line, so each command has a line of a batch file.
TEST(Windows, EchoErrorlevelShowsTheExitCode) {
  for (const char* path : {BITPLOT_WINDOWS_README, BITPLOT_WINDOWS_MANUAL})
    EXPECT_NE(read_file(path).find("echo %ERRORLEVEL%"), std::string::npos) << path;
  scratch_dir dir;
  ASSERT_EQ(run_shell(dir, "cp '" BITPLOT_WINDOWS_EXE "' bitplot.exe && "
                           "cp '" BITPLOT_EXAMPLE "' sun.pbm").status, 0);
  dir.write("code.bat", "@bitplot nosuch.pbm > nosuch.plot\r\n@echo %ERRORLEVEL%\r\n"
                        "@bitplot sun.pbm > sun.plot\r\n@echo %ERRORLEVEL%\r\n");
  run_result r = run_wine(dir, wine + "cmd /c code.bat");
  EXPECT_EQ(r.out, "1\r\n0\r\n") << r.err;
  EXPECT_GT(read_file(dir.path() + "/sun.plot").size(), 9u);
}

} // namespace
