// SPDX-License-Identifier: MIT
// Standard output's stream, as the writer and the scan name it. With
// Windows' C runtime `stdout` is a call into the runtime each time it is
// named, which the writer would make twice a command; the stream never
// moves, so there it is named once, at start-up.
#ifndef BITPLOT_PLOT_PLOT_OUT_H
#define BITPLOT_PLOT_PLOT_OUT_H

#include <cstdio>

#if defined(_WIN32)
extern FILE* const plot_stdout;
#else
#define plot_stdout stdout
#endif

#endif
