// SPDX-License-Identifier: MIT
// The options every run understands, taken out of the command line before
// the tool counts its operands.
#include "raster/report.h"
#include "raster/text_out.h"
#include "tool/raster.h"

#include <cstdlib>
#include <cstring>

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
#if defined(_WIN32)
    "Exit status: 0 after a complete conversion, 1 after any failure, which\n"
    "is reported in one line on standard error: a program reading the\n"
    "stream that quits gives \"standard output: Broken pipe\", a full disk\n"
    "\"standard output: No space left on device\". Without pbmfile in a\n"
    "console window, the image is read from the keyboard: end it with\n"
    "Ctrl+Z, then Enter. Ctrl+C stops the run.\n"
    "\n"
    "options:\n"
    "  -h, --help, /?  print this help and exit\n"
    "  --version       print the version, and whether this build runs\n"
    "                  sandboxed, and exit\n"
    "  --              end of options: a later argument that starts with -\n"
    "                  is a file name; - alone is still standard input\n";
#else
    "Exit status: 0 after a complete conversion, 1 after any failure, which\n"
    "is reported in one line on standard error. A reader that leaves ends\n"
    "the run by SIGPIPE, as for any filter.\n"
    "\n"
    "options:\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version, and whether this build runs\n"
    "               sandboxed, and exit\n"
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

// Whether this binary runs sandboxed is a property of its build, so a user
// must be able to ask the binary itself.
#if defined(BITPLOT_SECCOMP)
static const char sandbox_kind[] = "seccomp";
#else
static const char sandbox_kind[] = "none";
#endif

[[noreturn]] static void print_version() {
  pm_message(stdout, "bitplot " BITPLOT_VERSION "\nsandbox: %s\n", sandbox_kind);
  exit_after_stdout();
}

[[noreturn]] static void unknown_option(const char* arg) {
  pm_message(stderr, "%s: unknown option '%s'\n", pm_program_name(),
             pm_printable(arg));
  pm_usage(bitplot_synopsis);
}

void pbm_init(int* argcp, char** argv) {
  if (*argcp < 1)
    return;
  pm_set_program_name(argv[0]);
  int kept = 1;
  bool options = true;
  for (int i = 1; i < *argcp; ++i) {
    const char* arg = argv[i];
#if defined(_WIN32)
    // Windows programs' own way to ask for help; no file can be named so.
    if (options && std::strcmp(arg, "/?") == 0)
      print_help();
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
}
