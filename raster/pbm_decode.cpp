// SPDX-License-Identifier: MIT
// The PBM decoder: header, then a plain or a raw raster, one row at a time.
#include "raster/pbm_decode.h"
#include "raster/byte_text.h"
#include "raster/platform.h"
#include "raster/row_blocks.h"
#include "raster/system_reason.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

static bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The reason of a failure, formatted where it costs no allocation. A run
// reports one failure, so one buffer serves. On Windows the reasons are
// worded to fit a console line of 79 columns after "bitplot: ", a name of
// up to 20 characters and ": "; elsewhere they may say more.
static char reason[512];
// What a reason may take on Windows: a console line of 79 columns, less
// "bitplot: ", a name of 20 characters and ": ".
static const size_t windows_reason_width = 79 - 9 - 20 - 2;

static const char* say(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

static const char* say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  return reason;
}

// A byte as it can be read in a message: itself when printable, else \xHH,
// in shown (room for 5).
static const char* show_byte(int c, char* shown) {
  if (c >= 0x20 && c < 0x7F) {
    shown[0] = static_cast<char>(c);
    shown[1] = '\0';
  } else {
    pm_put_escaped_byte(shown, static_cast<unsigned char>(c));
    shown[4] = '\0';
  }
  return shown;
}

// The words for the common characters that cannot be seen, which a plain
// PBM gets when its text is pasted from a web page or a word processor.
static const char* character_name(unsigned long code) {
  switch (code) {
  case 0x00A0:
    return "no-break space";
  case 0x00AD:
    return "soft hyphen";
  case 0x2002:
    return "en space";
  case 0x2003:
    return "em space";
  case 0x2009:
    return "thin space";
  case 0x200B:
    return "zero-width space";
  case 0x202F:
    return "narrow no-break space";
  case 0x3000:
    return "ideographic space";
  case 0xFEFF:
    return "byte order mark";
  default:
    return nullptr;
  }
}

// A byte that was found where another belongs, as a message names it: an
// ASCII byte quoted as show_byte shows it; the character that starts with
// it where the bytes from c on are valid UTF-8, as its code point, and by
// its name when it is a common one that cannot be seen ("no-break space
// U+00A0", on Windows just "no-break space", which a Notepad user knows
// better); never as itself, which could be any control; else the byte
// quoted. The rest of the character is read; the input is refused either
// way.
struct found_text {
  char named[48]; // with the character's name, where it has one
  char bare[16];  // the shorter form, without it
};

static found_text describe_found(FILE* in, int c) {
  found_text t{};
  unsigned char bytes[5] = {static_cast<unsigned char>(c)};
  int length = 1;
  if (c >= 0xC2 && c <= 0xF4) {
    // Reads on while the bytes can still be one character; a byte that
    // cannot is the first that pm_utf8_length rejects, so none is lost.
    int wanted = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    while (length < wanted) {
      int next = pm_getc_unlocked(in);
      if (next == EOF)
        break;
      bytes[length++] = static_cast<unsigned char>(next);
      if ((next & 0xC0) != 0x80)
        break;
    }
  }
  if (length > 1 && pm_utf8_length(bytes) == length) {
    unsigned long code = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
      code = (code << 6) | (bytes[i] & 0x3F);
    std::snprintf(t.bare, sizeof t.bare, "U+%04lX", code);
    const char* name = character_name(code);
    if (name != nullptr && pm_windows)
      std::snprintf(t.named, sizeof t.named, "%s", name);
    else if (name != nullptr)
      std::snprintf(t.named, sizeof t.named, "%s %s", name, t.bare);
    else
      std::snprintf(t.named, sizeof t.named, "%s", t.bare);
    return t;
  }
  char shown[5];
  std::snprintf(t.bare, sizeof t.bare, "'%s'", show_byte(c, shown));
  std::snprintf(t.named, sizeof t.named, "%s", t.bare);
  return t;
}

// format's reason with the found character named, or on Windows without
// its name where that would not fit a console line.
template <class Format>
static const char* say_found(const found_text& found, Format format) {
  const char* said = format(found.named);
  if (pm_windows && std::strlen(said) > windows_reason_width)
    said = format(found.bare);
  return said;
}

// The reasons that stand for a failure of the system rather than of the
// input: pbm_decode tells them apart by their address and by the flag.
static const char out_of_memory[] = "out of memory";
static bool read_failed = false;
static int failed_errno = 0;

// The reason when memory runs out, with errno kept for the caller.
static const char* no_memory() {
  failed_errno = errno;
  return out_of_memory;
}

// The reason for a byte that could not be read: the system's error, with
// errno kept for the caller, or the end of the input when there is none.
static const char* read_failure(FILE* in, const char* at_end) {
  if (!std::ferror(in))
    return at_end;
  read_failed = true;
  failed_errno = errno;
  return say("read error: %s", pm_system_reason());
}

// Skips a comment whose '#' has been read, through the CR or LF that ends
// it. Returns false at the end of the input.
static bool skip_comment(FILE* in) {
  for (;;) {
    int c = pm_getc_unlocked(in);
    if (c == EOF)
      return false;
    if (c == '\n' || c == '\r')
      return true;
  }
}

// Skips white space and comments. Returns the first other byte, or EOF.
static int skip_separators(FILE* in) {
  for (;;) {
    int c = pm_getc_unlocked(in);
    if (c == '#') {
      if (!skip_comment(in))
        return EOF;
    } else if (!is_space(c)) {
      return c;
    }
  }
}

#if defined(_WIN32)
// On Windows, in the names of the encodings that Notepad offers, short
// enough for a console line: ANSI and UTF-8 (without a mark) both give a
// plain PBM its bytes.
static const char utf16le_mark[] = "saved as UTF-16 LE: save it as ANSI or UTF-8";
static const char utf16be_mark[] = "saved as UTF-16 BE: save it as ANSI or UTF-8";
static const char utf8_mark[] = "saved as UTF-8 with BOM: save it as UTF-8";
#else
static const char utf16le_mark[] =
    "not a PBM image: it starts with \"\\xff\\xfe\", the byte order mark of UTF-16 text "
    "(Notepad's \"Unicode\"): save it as ASCII (Notepad's \"ANSI\")";
static const char utf16be_mark[] =
    "not a PBM image: it starts with \"\\xfe\\xff\", the byte order mark of big-endian "
    "UTF-16 text (Notepad's \"Unicode big endian\"): save it as ASCII (Notepad's \"ANSI\")";
static const char utf8_mark[] =
    "not a PBM image: it starts with \"\\xef\\xbb\\xbf\", the byte order mark of UTF-8 "
    "text (Notepad's \"UTF-8 with BOM\"): save it as ASCII (Notepad's \"ANSI\")";
#endif

// The reason for a text editor's byte order mark at the start, with what
// to do about it, or null when first and second start none. A plain PBM
// saved by Notepad as UTF-16 or "UTF-8 with BOM" starts so. The third
// byte of a UTF-8 mark is read; the input is refused either way.
static const char* byte_order_mark(FILE* in, int first, int second) {
  if (first == 0xFF && second == 0xFE)
    return utf16le_mark;
  if (first == 0xFE && second == 0xFF)
    return utf16be_mark;
  if (first == 0xEF && second == 0xBB && pm_getc_unlocked(in) == 0xBF)
    return utf8_mark;
  return nullptr;
}

// The name of the well-known image format whose signature starts the
// input, of which first and second have been read, or null. The bytes a
// signature needs past them are read; the input is refused either way.
static const char* image_format(FILE* in, int first, int second) {
  unsigned char head[12] = {static_cast<unsigned char>(first),
                            static_cast<unsigned char>(second)};
  size_t have = 2;
  auto starts = [&](const char* signature, size_t length) {
    for (; have < length; ++have) {
      int c = pm_getc_unlocked(in);
      if (c == EOF)
        return false;
      head[have] = static_cast<unsigned char>(c);
    }
    for (size_t i = 0; i < length; ++i)
      if (signature[i] != '?' && static_cast<unsigned char>(signature[i]) != head[i])
        return false;
    return true;
  };
  // '?' stands for any byte: a size, or GIF's version digit.
  switch (first) {
  case 0x89:
    return starts("\x89PNG\r\n\x1a\n", 8) ? "PNG" : nullptr;
  case 0xFF:
    return starts("\xff\xd8\xff", 3) ? "JPEG" : nullptr;
  case 'G':
    return starts("GIF8?a", 6) && (head[4] == '7' || head[4] == '9') ? "GIF" : nullptr;
  case 'I':
    return starts("II*\0", 4) ? "TIFF" : nullptr;
  case 'M':
    return starts("MM\0*", 4) ? "TIFF" : nullptr;
  case 'R':
    return starts("RIFF????WEBP", 12) ? "WebP" : nullptr;
  case 'B':
    // "BM", the file's size, then four reserved bytes that are zero.
    return starts("BM????\0\0\0\0", 10) ? "BMP" : nullptr;
  default:
    return nullptr;
  }
}

// Reads the magic number. Returns "" and sets *raw for P4, or the reason.
static const char* read_magic(FILE* in, bool* raw) {
  char a[5], b[5];
  int first = pm_getc_unlocked(in);
  if (first == EOF)
    return read_failure(in, "empty input");
  int second = pm_getc_unlocked(in);
  if (first == 'P' && (second == '1' || second == '4')) {
    *raw = second == '4';
    int next = pm_getc_unlocked(in);
    if (next == EOF || is_space(next) || next == '#') {
      std::ungetc(next, in);
      return "";
    }
    found_text found = describe_found(in, next);
    return say_found(found, [&](const char* shown) {
      return pm_windows ? say("no white space after P%c (found %s)", static_cast<char>(second),
                              shown)
                        : say("no white space after the magic number P%c (found %s)",
                              static_cast<char>(second), shown);
    });
  }
  if (second == EOF) {
    if (std::ferror(in))
      return read_failure(in, "");
    return say("not a PBM image: it is the single byte \"%s\"", show_byte(first, a));
  }
  const char* mark = byte_order_mark(in, first, second);
  if (mark != nullptr)
    return mark;
  // The pointer names what every install has: the archive's README on
  // Windows, the manual page elsewhere.
  if (const char* format = image_format(in, first, second))
    return say("a %s image: convert it to PBM (see %s)", format,
               pm_windows ? "README.txt" : "bitplot(1)");
  show_byte(first, a);
  show_byte(second, b);
  if (first != 'P')
    second = 0;
  switch (second) {
  case '2':
  case '5':
    return say("not a PBM image: %s%s is a greyscale image", a, b);
  case '3':
  case '6':
    return say("not a PBM image: %s%s is a colour image", a, b);
  case '7':
    return pm_windows ? "not a PBM image: P7 is a PAM image"
                      : "not a PBM image: P7 is an arbitrary map (PAM) image";
  default:
    return pm_windows
               ? say("not PBM: it starts with \"%s%s\", not P1 or P4", a, b)
               : say("not a PBM image: it starts with \"%s%s\", not \"P1\" or \"P4\"", a, b);
  }
}

// Reads one header number after its leading separators; `what` names it in
// messages. On success *terminator is the byte that ended the digits, or EOF.
static const char* read_number(FILE* in, const char* what, int* value,
                               int* terminator) {
  int c = skip_separators(in);
  if (c == EOF) {
    if (std::ferror(in))
      return read_failure(in, "");
    return say("missing %s (end of input)", what);
  }
  if (!is_digit(c)) {
    found_text found = describe_found(in, c);
    return say_found(found, [&](const char* shown) {
      return pm_windows ? say("malformed %s: %s, not a digit", what, shown)
                        : say("malformed %s: expected a digit, found %s", what, shown);
    });
  }
  std::int64_t n = 0;
  for (; is_digit(c); c = pm_getc_unlocked(in)) {
    n = n * 10 + (c - '0');
    if (n > INT_MAX)
      return say("%s does not fit a signed 32-bit integer", what);
  }
  if (c == EOF && std::ferror(in))
    return read_failure(in, "");
  *value = static_cast<int>(n);
  *terminator = c;
  return "";
}

// Checks the byte that ended the width: the height's separator must follow.
static const char* check_width_end(FILE* in, int c, int width) {
  if (c == EOF || is_space(c) || c == '#') {
    if (c != EOF)
      std::ungetc(c, in);
    return "";
  }
  found_text found = describe_found(in, c);
  return say_found(found, [&](const char* shown) {
    return say("malformed width: %s after %d", shown, width);
  });
}

// Consumes what separates the height from the raster. A raw raster starts
// right after exactly one white-space byte, or after the line end that
// closes a comment. A plain raster may be preceded by any separators.
static const char* end_header(FILE* in, int c, bool raw, int height) {
  if (c == EOF)
    return read_failure(in, "truncated header: end of input after the height");
  if (raw) {
    if (is_space(c))
      return "";
    if (c == '#')
      return skip_comment(in) ? ""
                              : read_failure(in, "truncated header: end of "
                                                 "input in a comment");
    found_text found = describe_found(in, c);
    return say_found(found, [&](const char* shown) {
      return pm_windows
                 ? say("no white space after the height (found %s)", shown)
                 : say("no white space between the height and the raw raster (found %s)", shown);
    });
  }
  if (is_space(c) || c == '#') {
    std::ungetc(c, in);
    return "";
  }
  found_text found = describe_found(in, c);
  return say_found(found, [&](const char* shown) {
    return say("malformed height: %s after %d", shown, height);
  });
}

// Eight pixel bytes for each raster byte, most significant bit leftmost.
struct expansion {
  unsigned char pixels[256][8];
};

static constexpr expansion make_expansion() {
  expansion e{};
  for (int byte = 0; byte < 256; ++byte)
    for (int bit = 0; bit < 8; ++bit)
      e.pixels[byte][bit] = static_cast<unsigned char>((byte >> (7 - bit)) & 1);
  return e;
}

static constexpr expansion expand = make_expansion();

void pbm_expand_row(const unsigned char* packed, int cols, unsigned char* row) {
  size_t full = static_cast<size_t>(cols) / 8;
  for (size_t i = 0; i < full; ++i)
    std::memcpy(row + 8 * i, expand.pixels[packed[i]], 8);
  if (cols % 8 != 0)
    std::memcpy(row + 8 * full, expand.pixels[packed[full]],
                static_cast<size_t>(cols % 8));
}


// The reason for a raster cut short after found of expected units (bytes or
// pixels), each noun agreeing with its count; elsewhere than on Windows
// with the rows of per_row units that were expected too.
static const char* truncated(long found, long expected, const char* unit, int rows,
                             long per_row) {
  auto plural = [](long n) { return n == 1 ? "" : "s"; };
  if (pm_windows)
    return say("truncated: found %ld of %ld %s%s", found, expected, unit, plural(expected));
  return say("truncated raster: expected %ld %s%s (%d row%s of %ld %s%s), found %ld", expected,
             unit, plural(expected), rows, plural(rows), per_row, unit, plural(per_row), found);
}

// Reads a raw raster into image->pixels, counting placed rows in *done.
static const char* read_raw(FILE* in, pbm_image* image, int* done) {
  size_t row_bytes = (static_cast<size_t>(image->cols) + 7) / 8;
  unsigned char* packed =
      static_cast<unsigned char*>(std::malloc(row_bytes > 0 ? row_bytes : 1));
  if (packed == nullptr)
    return no_memory();
  const char* error = "";
  for (int r = 0; r < image->rows; ++r) {
    size_t got = std::fread(packed, 1, row_bytes, in);
    if (got < row_bytes) {
      // At most 4096 x 32768 bytes: a long holds them on every system, and
      // every C runtime prints one.
      long expected = static_cast<long>(row_bytes) * image->rows;
      long found = static_cast<long>(row_bytes) * r + static_cast<long>(got);
      if (std::ferror(in))
        error = read_failure(in, "");
      else
        error = truncated(found, expected, "byte", image->rows, static_cast<long>(row_bytes));
      break;
    }
    if (!row_blocks_place(image->pixels, image->cols, image->rows, r)) {
      error = no_memory();
      break;
    }
    *done = r + 1;
    pbm_expand_row(packed, image->cols, image->pixels[r]);
  }
  std::free(packed);
  return error;
}

// Reads a plain raster into image->pixels, counting placed rows in *done.
static const char* read_plain(FILE* in, pbm_image* image, int* done) {
  for (int r = 0; r < image->rows; ++r) {
    if (!row_blocks_place(image->pixels, image->cols, image->rows, r))
      return no_memory();
    *done = r + 1;
    unsigned char* row = image->pixels[r];
    for (int c = 0; c < image->cols; ++c) {
      int ch = skip_separators(in);
      if (ch == '0' || ch == '1') {
        row[c] = static_cast<unsigned char>(ch - '0');
        continue;
      }
      if (ch == EOF) {
        if (std::ferror(in))
          return read_failure(in, "");
        // At most 32768 x 32768 pixels, which a 32-bit long holds.
        long expected = static_cast<long>(image->cols) * image->rows;
        long found = static_cast<long>(r) * image->cols + c;
        return truncated(found, expected, "pixel", image->rows, image->cols);
      }
      found_text found = describe_found(in, ch);
      return say_found(found, [&](const char* shown) {
        return pm_windows
                   ? say("row %d, column %d: %s, not 0 or 1", r + 1, c + 1, shown)
                   : say("bad pixel character %s at row %d, column %d (expected 0 or 1)", shown,
                         r + 1, c + 1);
      });
    }
  }
  return "";
}

void pbm_free_image(pbm_image* image) {
  row_blocks_free(image->pixels, image->cols, image->rows, image->rows);
  std::free(image->pixels);
  image->pixels = nullptr;
}

// pbm_decode's work; returns "" or the reason.
static const char* decode(FILE* in, int max_side, pbm_image* image) {
  bool raw = false;
  const char* error = read_magic(in, &raw);
  if (*error != '\0')
    return error;
  int cols = 0;
  int rows = 0;
  int c = 0;
  error = read_number(in, "width", &cols, &c);
  if (*error == '\0')
    error = check_width_end(in, c, cols);
  if (*error == '\0')
    error = read_number(in, "height", &rows, &c);
  if (*error == '\0')
    error = end_header(in, c, raw, rows);
  if (*error != '\0')
    return error;
  if (pm_windows && (cols > max_side || rows > max_side)) {
    // Sides of ten digits leave no room for the words.
    const char* said = say("%d x %d pixels, a side over %d", cols, rows, max_side);
    if (std::strlen(said) > windows_reason_width)
      said = say("%d x %d pixels, over %d", cols, rows, max_side);
    return said;
  }
  if (cols > max_side || rows > max_side)
    return say("image is %d x %d pixels, too large to plot: plot coordinates reach only %d, "
               "so neither side may exceed %d",
               cols, rows, max_side - 1, max_side);

  // The row table is bounded by max_side; the rows themselves come as the
  // input delivers them.
  pbm_image decoded{cols, rows, nullptr};
  decoded.pixels = static_cast<unsigned char**>(
      std::calloc(rows > 0 ? static_cast<size_t>(rows) : 1,
                  sizeof(unsigned char*)));
  if (decoded.pixels == nullptr)
    error = no_memory();
  int done = 0;
  if (*error == '\0')
    error = raw ? read_raw(in, &decoded, &done) : read_plain(in, &decoded, &done);
  if (*error != '\0') {
    if (decoded.pixels != nullptr)
      row_blocks_free(decoded.pixels, cols, rows, done);
    std::free(decoded.pixels);
    // The sizes, for a report of the memory that ran out.
    image->cols = cols;
    image->rows = rows;
    image->pixels = nullptr;
    return error;
  }
  *image = decoded;
  return "";
}

pbm_result pbm_decode(FILE* in, int max_side, pbm_image* image) {
  read_failed = false;
  failed_errno = 0;
  const char* reason = decode(in, max_side, image);
  if (*reason == '\0')
    return {pbm_decoded, reason, 0};
  if (reason == out_of_memory)
    return {pbm_out_of_memory, reason, failed_errno};
  if (read_failed)
    return {pbm_read_failed, reason, failed_errno};
  return {pbm_malformed, reason, 0};
}
