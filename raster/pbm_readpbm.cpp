// SPDX-License-Identifier: MIT
// The decoder as the tool calls it: a failure ends the run.
#include "raster/input.h"
#include "raster/pbm_decode.h"
#include "raster/report.h"
#include "tool/raster.h"

#include <cstring>

unsigned char** pbm_readpbm(FILE* in, int* colsp, int* rowsp) {
  // Nothing has read from in yet. The buffer is given, not just its size:
  // some C libraries ignore the size of a buffer they are to allocate.
  static char buffer[1 << 16];
  std::setvbuf(in, buffer, _IOFBF, sizeof buffer);
  pbm_image image{0, 0, nullptr};
  const char* error = pbm_decode(in, pbm_max_side, &image);
  if (std::strcmp(error, pbm_out_of_memory) == 0) {
    // Formatted here, where it costs no allocation.
    static char reason[64];
    std::snprintf(reason, sizeof reason, "out of memory for a %d x %d image",
                  image.cols, image.rows);
    pm_fail(pm_input_name(in), reason);
  }
  if (*error != '\0')
    pm_fail(pm_input_name(in), error);
  *colsp = image.cols;
  *rowsp = image.rows;
  return image.pixels;
}
