// SPDX-License-Identifier: MIT
// The PBM decoder: header, then a plain or a raw raster, one row at a time.
#include "raster/pbm_decode.h"
#include "raster/report.h"
#include "raster/row_blocks.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The header and plain rasters are read a byte at a time; the unlocked form
// saves a lock per byte in this single-threaded program.
#if defined(_WIN32)
#define pbm_getc(in) _getc_nolock(in)
#else
#define pbm_getc(in) getc_unlocked(in)
#endif

static bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

static bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A byte as it can be read in a message: itself when printable, else \xHH.
static std::string show_byte(int c) {
  if (c >= 0x20 && c < 0x7F)
    return std::string(1, static_cast<char>(c));
  return pm_escaped_byte(static_cast<unsigned char>(c));
}

// The reason for a byte that could not be read: the system's error, or the
// end of the input when there is none.
static std::string read_failure(FILE* in, const std::string& at_end) {
  if (std::ferror(in))
    return std::string("read error: ") + std::strerror(errno);
  return at_end;
}

// Skips a comment whose '#' has been read, through the CR or LF that ends
// it. Returns false at the end of the input.
static bool skip_comment(FILE* in) {
  for (;;) {
    int c = pbm_getc(in);
    if (c == EOF)
      return false;
    if (c == '\n' || c == '\r')
      return true;
  }
}

// Skips white space and comments. Returns the first other byte, or EOF.
static int skip_separators(FILE* in) {
  for (;;) {
    int c = pbm_getc(in);
    if (c == '#') {
      if (!skip_comment(in))
        return EOF;
    } else if (!is_space(c)) {
      return c;
    }
  }
}

// Reads the magic number. Returns "" and sets *raw for P4, or the reason.
static std::string read_magic(FILE* in, bool* raw) {
  int first = pbm_getc(in);
  if (first == EOF)
    return read_failure(in, "empty input");
  int second = pbm_getc(in);
  if (first == 'P' && (second == '1' || second == '4')) {
    *raw = second == '4';
    int next = pbm_getc(in);
    if (next == EOF || is_space(next) || next == '#') {
      std::ungetc(next, in);
      return "";
    }
    return std::string("no white space after the magic number P") +
           static_cast<char>(second) + " (found '" + show_byte(next) + "')";
  }
  if (second == EOF)
    return read_failure(in, "not a PBM image: it is the single byte \"" +
                                show_byte(first) + "\"");
  std::string start = show_byte(first) + show_byte(second);
  if (first != 'P')
    second = 0;
  switch (second) {
  case '2':
  case '5':
    return "not a PBM image: " + start + " is a greyscale image";
  case '3':
  case '6':
    return "not a PBM image: " + start + " is a colour image";
  case '7':
    return "not a PBM image: P7 is an arbitrary map (PAM) image";
  default:
    return "not a PBM image: it starts with \"" + start +
           "\", not \"P1\" or \"P4\"";
  }
}

// Reads one header number after its leading separators; `what` names it in
// messages. On success *terminator is the byte that ended the digits, or EOF.
static std::string read_number(FILE* in, const char* what, int* value,
                               int* terminator) {
  int c = skip_separators(in);
  if (c == EOF)
    return read_failure(in, std::string("missing ") + what +
                                " (end of input)");
  if (!is_digit(c))
    return std::string("malformed ") + what + ": expected a digit, found '" +
           show_byte(c) + "'";
  std::int64_t n = 0;
  for (; is_digit(c); c = pbm_getc(in)) {
    n = n * 10 + (c - '0');
    if (n > INT_MAX)
      return std::string(what) + " does not fit a signed 32-bit integer";
  }
  if (c == EOF && std::ferror(in))
    return read_failure(in, "");
  *value = static_cast<int>(n);
  *terminator = c;
  return "";
}

// Checks the byte that ended the width: the height's separator must follow.
static std::string check_width_end(FILE* in, int c, int width) {
  if (c == EOF || is_space(c) || c == '#') {
    if (c != EOF)
      std::ungetc(c, in);
    return "";
  }
  return "malformed width: '" + show_byte(c) + "' after " +
         std::to_string(width);
}

// Consumes what separates the height from the raster. A raw raster starts
// right after exactly one white-space byte, or after the line end that
// closes a comment. A plain raster may be preceded by any separators.
static std::string end_header(FILE* in, int c, bool raw, int height) {
  if (c == EOF)
    return read_failure(in, "truncated header: end of input after the height");
  if (raw) {
    if (is_space(c))
      return "";
    if (c == '#')
      return skip_comment(in) ? ""
                              : read_failure(in, "truncated header: end of "
                                                 "input in a comment");
    return "no white space between the height and the raw raster (found '" +
           show_byte(c) + "')";
  }
  if (is_space(c) || c == '#') {
    std::ungetc(c, in);
    return "";
  }
  return "malformed height: '" + show_byte(c) + "' after " +
         std::to_string(height);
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


// Reads a raw raster into image->pixels, counting placed rows in *done.
static std::string read_raw(FILE* in, pbm_image* image, int* done) {
  size_t row_bytes = (static_cast<size_t>(image->cols) + 7) / 8;
  unsigned char* packed =
      static_cast<unsigned char*>(std::malloc(row_bytes > 0 ? row_bytes : 1));
  if (packed == nullptr)
    return pbm_out_of_memory;
  std::string error;
  for (int r = 0; r < image->rows; ++r) {
    size_t got = std::fread(packed, 1, row_bytes, in);
    if (got < row_bytes) {
      std::int64_t expected =
          static_cast<std::int64_t>(row_bytes) * image->rows;
      std::int64_t found = static_cast<std::int64_t>(row_bytes) * r +
                           static_cast<std::int64_t>(got);
      error = read_failure(
          in, "truncated raster: expected " + std::to_string(expected) +
                  " bytes (" + std::to_string(image->rows) + " rows of " +
                  std::to_string(row_bytes) + "), found " +
                  std::to_string(found));
      break;
    }
    if (!row_blocks_place(image->pixels, image->cols, image->rows, r)) {
      error = pbm_out_of_memory;
      break;
    }
    *done = r + 1;
    pbm_expand_row(packed, image->cols, image->pixels[r]);
  }
  std::free(packed);
  return error;
}

// Reads a plain raster into image->pixels, counting placed rows in *done.
static std::string read_plain(FILE* in, pbm_image* image, int* done) {
  for (int r = 0; r < image->rows; ++r) {
    if (!row_blocks_place(image->pixels, image->cols, image->rows, r))
      return pbm_out_of_memory;
    *done = r + 1;
    unsigned char* row = image->pixels[r];
    for (int c = 0; c < image->cols; ++c) {
      int ch = skip_separators(in);
      if (ch == '0' || ch == '1') {
        row[c] = static_cast<unsigned char>(ch - '0');
        continue;
      }
      if (ch == EOF) {
        std::int64_t found = static_cast<std::int64_t>(r) * image->cols + c;
        return read_failure(
            in, "truncated raster: expected " +
                    std::to_string(static_cast<std::int64_t>(image->cols) *
                                   image->rows) +
                    " pixels (" + std::to_string(image->rows) + " rows of " +
                    std::to_string(image->cols) + "), found " +
                    std::to_string(found));
      }
      return "bad pixel character '" + show_byte(ch) + "' at row " +
             std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
             " (expected 0 or 1)";
    }
  }
  return "";
}

void pbm_free_image(pbm_image* image) {
  row_blocks_free(image->pixels, image->cols, image->rows, image->rows);
  std::free(image->pixels);
  image->pixels = nullptr;
}

std::string pbm_decode(FILE* in, int max_side, pbm_image* image) {
  bool raw = false;
  std::string error = read_magic(in, &raw);
  if (!error.empty())
    return error;
  int cols = 0;
  int rows = 0;
  int c = 0;
  error = read_number(in, "width", &cols, &c);
  if (error.empty())
    error = check_width_end(in, c, cols);
  if (error.empty())
    error = read_number(in, "height", &rows, &c);
  if (error.empty())
    error = end_header(in, c, raw, rows);
  if (!error.empty())
    return error;
  if (cols > max_side || rows > max_side)
    return "image is " + std::to_string(cols) + " x " + std::to_string(rows) +
           " pixels, too large to plot: plot coordinates reach only " +
           std::to_string(max_side - 1) + ", so neither side may exceed " +
           std::to_string(max_side);

  // The row table is bounded by max_side; the rows themselves come as the
  // input delivers them.
  pbm_image decoded{cols, rows, nullptr};
  decoded.pixels = static_cast<unsigned char**>(
      std::calloc(rows > 0 ? static_cast<size_t>(rows) : 1,
                  sizeof(unsigned char*)));
  if (decoded.pixels == nullptr)
    error = pbm_out_of_memory;
  int done = 0;
  if (error.empty())
    error = raw ? read_raw(in, &decoded, &done) : read_plain(in, &decoded, &done);
  if (!error.empty()) {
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
