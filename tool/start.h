// SPDX-License-Identifier: MIT
// The converter's run and the start-ups that enter it.
#ifndef BITPLOT_TOOL_START_H
#define BITPLOT_TOOL_START_H

// One whole run, from the command line to the exit: argv's strings are
// UTF-8 on Windows, the bytes the system gave elsewhere. Never returns.
[[noreturn]] void bitplot_run(int argc, char** argv);

#endif
