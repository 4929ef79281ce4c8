// SPDX-License-Identifier: MIT
// Bytes as a message can show them: escapes and UTF-8 sequences.
#ifndef BITPLOT_RASTER_BYTE_TEXT_H
#define BITPLOT_RASTER_BYTE_TEXT_H

// Writes the byte c as the four characters \xHH, in lower-case hex, at
// out (no terminating NUL).
void pm_put_escaped_byte(char* out, unsigned char c);

// The length of the valid UTF-8 sequence at p (2 to 4), or 0 when none
// starts there: no overlong forms, no surrogates, nothing past U+10FFFF.
// Reads no byte past the first that breaks the sequence, so a NUL ends it.
int pm_utf8_length(const unsigned char* p);

#endif
