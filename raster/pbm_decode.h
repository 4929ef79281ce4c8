// SPDX-License-Identifier: MIT
// PBM decoding that reports failure to its caller instead of ending the
// process, so that tests and fuzzers can drive it.
#ifndef BITPLOT_RASTER_PBM_DECODE_H
#define BITPLOT_RASTER_PBM_DECODE_H

#include <cstdio>

// A decoded bitmap: row pointers, each to cols pixel bytes (0 white,
// 1 black). Row 0 is the top row. Rows lie in blocks of several rows, and
// the first row of each block is the block's allocation.
struct pbm_image {
  int cols;
  int rows;
  unsigned char** pixels;
};

// Plot coordinates are signed 16-bit words, so column and row indexes up to
// 32767 can be drawn: the tool takes images of at most this many pixels a
// side.
inline constexpr int pbm_max_side = 32768;

// What stopped pbm_decode, for its caller to word: a fault of the input,
// which the reason describes, or a failure of the system, which the reason
// names and error (errno at the failure) lets the caller tell apart, say
// from a refusal by a sandbox.
enum pbm_failure_kind { pbm_decoded, pbm_malformed, pbm_read_failed, pbm_out_of_memory };

struct pbm_result {
  pbm_failure_kind kind;
  // "" when decoded; else the reason ("truncated raster: ...", "read
  // error: ...", "out of memory"), in a static buffer that the next call
  // overwrites, so that none is allocated.
  const char* reason;
  int error;
};

// Decodes the first image of in, plain (P1) or raw (P4), and reads nothing
// past its raster. On success *image is filled and owned by the caller.
// A failure leaves nothing allocated; once the header is read, it leaves
// the header's sizes in image->cols and image->rows. A width or height
// above max_side is refused as soon as the header is read, before any
// raster is read or allocated; the rows of a raw raster are allocated in
// blocks of about 8 MiB as their bytes arrive, so a header that claims
// more than the input holds costs at most one block more than the input.
// A plain raster's rows are allocated as they start.
pbm_result pbm_decode(FILE* in, int max_side, pbm_image* image);

// Expands one packed raw row, most significant bit leftmost, into exactly
// cols pixel bytes at row; the padding bits of its last byte are ignored and
// nothing past row[cols - 1] is written.
void pbm_expand_row(const unsigned char* packed, int cols, unsigned char* row);

// Releases what a successful pbm_decode allocated.
void pbm_free_image(pbm_image* image);

#endif
