// SPDX-License-Identifier: MIT
// The usage line that ends a run, after the Windows hint about operands.
#if defined(_WIN32)
#include "raster/operand_hint.h"
#endif
#include "raster/report.h"

#include "tool/raster.h"

#include <cstdio>
#include <cstdlib>

void pm_usage(const char* synopsis) {
#if defined(_WIN32)
  pm_explain_operands();
#endif
  pm_print_usage(stderr, synopsis);
  std::exit(EXIT_FAILURE);
}
