// SPDX-License-Identifier: MIT
// The usage line that ends a run, after the hint about several operands.
#include "raster/operand_hint.h"
#include "raster/report.h"

#include "tool/raster.h"

#include <cstdio>
#include <cstdlib>

void pm_usage(const char* synopsis) {
  pm_explain_operands();
  pm_print_usage(stderr, synopsis);
  std::exit(EXIT_FAILURE);
}
