// SPDX-License-Identifier: MIT
// The decoder as the tool calls it: a failure ends the run, worded here
// where the sandbox is known.
#include "raster/input.h"
#include "raster/pbm_decode.h"
#include "raster/report.h"
#include "sandbox/sandbox.h"
#include "tool/raster.h"

#include <cstdio>

unsigned char** pbm_readpbm(FILE* in, int* colsp, int* rowsp) {
  // Nothing has read from in yet. The buffer is given, not just its size:
  // some C libraries ignore the size of a buffer they are to allocate.
  static char buffer[1 << 16];
  std::setvbuf(in, buffer, _IOFBF, sizeof buffer);
  pbm_image image{0, 0, nullptr};
  pbm_result result = pbm_decode(in, pbm_max_side, &image);
  switch (result.kind) {
  case pbm_decoded:
    break;
  case pbm_out_of_memory: {
    // Formatted here, where it costs no allocation. The mapping of a large
    // image's rows, or the C library's allocator where it maps and keeps
    // the kernel's error (musl), tells a refusal by the sandbox.
    static char reason[80];
    std::snprintf(reason, sizeof reason, "%s for a %d x %d image",
                  result.error == pm_sandbox_refusal ? "the sandbox refused the memory"
                                                      : "out of memory",
                  image.cols, image.rows);
    pm_fail(pm_input_name(in), reason);
  }
  case pbm_read_failed:
    pm_fail(pm_input_name(in), result.error == pm_sandbox_refusal
                                   ? "the sandbox refused the read"
                                   : result.reason);
  case pbm_malformed:
    pm_fail(pm_input_name(in), result.reason);
  }
  *colsp = image.cols;
  *rowsp = image.rows;
  return image.pixels;
}
