// SPDX-License-Identifier: MIT
// Memory for decoded rows. Rows are carved from blocks of about 8 MiB, each
// made when its first row is placed: a big image costs a few dozen
// allocations, and on Linux huge pages instead of a page fault per 4 KiB,
// while a header that overstates the input costs at most one block beyond
// what arrived. The address space taken is the pixel bytes plus less than
// one huge page a block, so a 32-bit process can hold an image near its
// limit.
#ifndef BITPLOT_RASTER_ROW_BLOCKS_H
#define BITPLOT_RASTER_ROW_BLOCKS_H

#include <cstddef>

// Sets table[r] to row r of an image of rows rows of cols pixel bytes.
// Rows must be placed in order from 0; the first row of each block holds
// the block's address. Returns false, leaving table[r] unset, when memory
// runs out.
bool row_blocks_place(unsigned char** table, int cols, int rows, int r);

// Releases the blocks that hold the first placed rows of table.
void row_blocks_free(unsigned char** table, int cols, int rows, int placed);

// Sets the size of a block, about 8 MiB unless set, and returns the one it
// replaces: the tests make blocks small to cross their edges in small
// images. Only between images.
std::size_t row_blocks_set_block_bytes(std::size_t bytes);

#endif
