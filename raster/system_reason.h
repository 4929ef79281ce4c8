// SPDX-License-Identifier: MIT
// Why a system call failed, in the system's own words.
#ifndef BITPLOT_RASTER_SYSTEM_REASON_H
#define BITPLOT_RASTER_SYSTEM_REASON_H

// The reason of the last failed call, for a message's WHAT: on Windows
// the system's text for GetLastError(), else the C library's for errno;
// elsewhere the C library's text for errno. In a static buffer that the
// next call overwrites; nothing is allocated.
const char* pm_system_reason();

#if defined(_WIN32)
// The system's text for a Windows error code, in the user's language, as
// one line without its closing period, in UTF-8; "system error N" where
// the system has no text for it. In a static buffer that the next call
// overwrites; nothing is allocated.
const char* pm_windows_reason(unsigned long code);
#endif

#endif
