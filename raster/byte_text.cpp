// SPDX-License-Identifier: MIT
// Bytes as a message can show them.
#include "raster/byte_text.h"

// Spells a byte as hex digits, and measures multi-byte UTF-8 by its lead byte, testing left to
// right so that && stops at the first bad byte.
void pm_put_escaped_byte(char* out, unsigned char c) {
  static const char hex[] = "0123456789abcdef";
  out[0] = '\\';
  out[1] = 'x';
  out[2] = hex[c >> 4];
  out[3] = hex[c & 0xF];
}

int pm_utf8_length(const unsigned char* p) {
  auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  unsigned char c = p[0];
  if (c >= 0xC2 && c <= 0xDF)
    return continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // E0 9F BF would spell U+07FF, which fits two bytes; ED A0 80 would be the surrogate U+D800.
    unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= low && p[1] <= high && continuation(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned char low = c == 0xF0 ? 0x90 : 0x80;
    // F4 90 80 80 would be U+110000.
    unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= low && p[1] <= high && continuation(p[2]) &&
                   continuation(p[3])
               ? 4
               : 0;
  }
  // ASCII lands here too, so 0 does not mean a bad byte.
  return 0;
}
