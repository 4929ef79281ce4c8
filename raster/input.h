// SPDX-License-Identifier: MIT
// The name under which an input stream appears in messages.
#ifndef BITPLOT_RASTER_INPUT_H
#define BITPLOT_RASTER_INPUT_H

#include <cstdio>

// The file name given to pm_openr for in, or "standard input".
const char* pm_input_name(FILE* in);

#endif
