// SPDX-License-Identifier: MIT
// What --version says of the sandbox.
#ifndef BITPLOT_RASTER_SANDBOX_H
#define BITPLOT_RASTER_SANDBOX_H

// "none" in a build without the sandbox. Otherwise whether this kernel
// confines a run, found by loading the filter in a child process:
// "seccomp"; "seccomp, but this kernel cannot confine" where a run goes on
// unfiltered (no seccomp: an emulator, an old kernel, or a container that
// forbids it); "seccomp, but this kernel refuses the filter" where a run
// would end with a sandbox error. A run that is confined in a build for a
// C library that the filter's rules do not know (raster/seccomp_libc.h)
// is "seccomp, but the filter does not know this C library". A failure to
// make the child ends the run ("prog: sandbox: why").
const char* pm_sandbox_state();

// Whether error is the one with which the sandbox's filter refuses a
// call; never in a build without it.
bool pm_refused_by_sandbox(int error);

#endif
