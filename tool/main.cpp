// SPDX-License-Identifier: MIT
// bitplot: a PBM bitmap in, a plot(5) stream of its black runs out.
#include "plot/plot_stream.h"
#include "sandbox/sandbox.h"
#include "tool/raster.h"
#include "tool/start.h"

#include <cstdio>
#include <cstdlib>

void bitplot_run(int argc, char** argv) {
  pbm_init(&argc, argv);
  if (argc > 2)
    pm_usage(bitplot_synopsis);
  pm_check_output();
  pm_plain_personality();
  FILE* in = argc == 2 ? pm_openr(argv[1]) : stdin;
  // Writes of a pipe's whole capacity: fewer calls than the default
  // page-sized buffer, yet none so large that it waits on the reader.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  pm_sandbox(in);
  int cols = 0;
  int rows = 0;
  unsigned char** image = pbm_readpbm(in, &cols, &rows);
  pm_close(in);

  plot_space(0, 0, cols - 1, rows - 1);
  // The scan stops at the first write that fails; a stream cut short by a
  // full disk or a closed descriptor is a failure, not a conversion.
  plot_image_runs(image, cols, rows);
  pm_flush_stdout();
  std::exit(EXIT_SUCCESS);
}

#if !defined(_WIN32)
int main(int argc, char** argv) { bitplot_run(argc, argv); }
#endif
