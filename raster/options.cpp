// SPDX-License-Identifier: MIT
// The options every run understands, taken out of the command line before
// the tool counts its operands.
#include "raster/operand_hint.h"
#include "raster/report.h"
#include "sandbox/sandbox.h"
#include "raster/text_out.h"
#include "tool/raster.h"

#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <windows.h>
#endif

#if defined(_WIN32)
static const char description[] =
    "Convert a PBM bitmap (plain P1 or raw P4) to a plot stream: the binary\n"
    "drawing commands of the plot(5) format, which GNU plotutils' plot\n"
    "draws. The stream holds a space command from (0, 0) to (width - 1,\n"
    "height - 1), then one point or line command for every horizontal run of\n"
    "black pixels, rows from the top of the image to the bottom. The origin\n"
    "is the lower-left pixel and y grows upwards. Without pbmfile, or with -,\n"
    "the image is read from standard input; typed in a console window, it is\n"
    "converted once its last pixel is typed (only input cut short needs\n"
    "Ctrl+Z, then Enter). Width and height may not exceed 32768.\n"
    "Standard output may not be the console: redirect it to a file, as in\n"
    "bitplot image.pbm > image.plot. The PowerShell that Windows ships (5.1)\n"
    "corrupts the stream in a pipe or a redirection: there, let cmd run it,\n"
    "as in cmd /c \"bitplot image.pbm > image.plot\".\n"
    "\n"
    "Exit code (%ERRORLEVEL% in cmd): 0 after a complete conversion, 1 after\n"
    "any failure, which prints one line on standard error, or, for more than\n"
    "one file, two: the count and the usage line. Where Windows refused\n"
    "something, the line gives Windows's own words. Ctrl+C stops the run.\n"
    "\n"
    "switches:\n"
    "  /?, -?, -h, --help  print this help and exit\n"
    "  --version           print the version and exit\n"
    "  --                  end of switches: a later argument that starts with\n"
    "                      - or / is a file name; - alone is still standard\n"
    "                      input\n";
#else
static const char description[] =
    "Convert a PBM bitmap (plain P1 or raw P4) to a Unix plot(5) stream on\n"
    "standard output: a space command from (0, 0) to (width - 1, height - 1),\n"
    "then one point or line command for every horizontal run of black\n"
    "pixels, rows from the top of the image to the bottom. The origin is the\n"
    "lower-left pixel and y grows upwards. Without pbmfile, or with -, the\n"
    "image is read from standard input. Width and height may not exceed\n"
    "32768, the reach of plot coordinates. Standard output may not be a\n"
    "terminal: redirect it to a file or a plot filter.\n"
    "\n"
    "Exit status: 0 after a complete conversion, 1 after any failure, which\n"
    "is reported in one line on standard error. A reader that leaves ends\n"
    "the run by SIGPIPE, as for any filter.\n"
    "\n"
    "options:\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version, and whether this build has the sandbox\n"
    "               and this kernel confines a run with it, and exit\n"
    "  --           end of options: a later argument that starts with - is\n"
    "               a file name; - alone is still standard input\n";
#endif

// Help and version go to standard output; a failed write there must not
// pass for success.
[[noreturn]] static void exit_after_stdout() {
  pm_flush_stdout();
  std::exit(EXIT_SUCCESS);
}

[[noreturn]] static void print_help() {
  pm_print_usage(stdout, bitplot_synopsis);
  pm_put_text(stdout, description);
  exit_after_stdout();
}

#if defined(_WIN32)
// The sandbox is the Linux builds' alone: on Windows its line would say
// nothing a user can act on.
[[noreturn]] static void print_version() {
  pm_message(stdout, "bitplot " BITPLOT_VERSION "\n");
  exit_after_stdout();
}
#else
// Whether this binary runs sandboxed is a property of its build and of the
// kernel it runs on, so a user must be able to ask the binary itself.
[[noreturn]] static void print_version() {
  pm_message(stdout, "bitplot " BITPLOT_VERSION "\nsandbox: %s\n", pm_sandbox_state());
  exit_after_stdout();
}
#endif

#if defined(_WIN32)
// Windows tools call their options switches, and take them after / too.
[[noreturn]] static void unknown_option(const char* arg) {
  pm_message(stderr, "%s: invalid switch '%s' (%s /? shows the help)\n", pm_program_name(),
             pm_printable(arg), pm_program_name());
  std::exit(EXIT_FAILURE);
}

// Whether arg, which starts with '/', is a switch: "/?" is the help, and
// any other is a switch unless a file or folder of that name exists (a
// path from the root of the current drive).
static bool is_switch(const char* arg) {
  if (std::strcmp(arg, "/?") == 0)
    return true;
  wchar_t* wide = pm_wide_name(arg);
  if (wide == nullptr)
    return false;
  bool exists = GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
  std::free(wide);
  return !exists;
}

#else
[[noreturn]] static void unknown_option(const char* arg) {
  pm_message(stderr, "%s: unknown option '%s'\n", pm_program_name(),
             pm_printable(arg));
  pm_usage(bitplot_synopsis);
}
#endif

void pbm_init(int* argcp, char** argv) {
  if (*argcp < 1)
    return;
  pm_set_program_name(argv[0]);
  int kept = 1;
  bool options = true;
  for (int i = 1; i < *argcp; ++i) {
    const char* arg = argv[i];
#if defined(_WIN32)
    // Windows programs' own ways to ask for help; no file can be named so.
    if (options && (std::strcmp(arg, "/?") == 0 || std::strcmp(arg, "-?") == 0))
      print_help();
    if (options && arg[0] == '/' && is_switch(arg))
      unknown_option(arg);
#endif
    if (options && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options = false;
        continue;
      }
      if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
        print_help();
      if (std::strcmp(arg, "--version") == 0)
        print_version();
      unknown_option(arg);
    }
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argcp = kept;
  pm_note_operands(kept - 1, argv + 1);
}
