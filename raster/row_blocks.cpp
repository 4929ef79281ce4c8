// SPDX-License-Identifier: MIT
// Row blocks: plain allocations for small images, huge-page mappings for
// large ones.
#include "raster/row_blocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#if defined(__linux__)
#include <sys/mman.h>
#endif

static std::size_t block_bytes = std::size_t{8} << 20;

std::size_t row_blocks_set_block_bytes(std::size_t bytes) {
  std::size_t before = block_bytes;
  block_bytes = bytes;
  return before;
}

// A row of no columns counts as one byte, so that no block is empty.
static std::size_t row_bytes(int cols) {
  return cols > 0 ? static_cast<std::size_t>(cols) : 1;
}

static int rows_per_block(int cols) {
  std::size_t rows = block_bytes / row_bytes(cols);
  return rows > 0 ? static_cast<int>(rows) : 1;
}

// Bytes of the block that starts at row r.
static std::size_t block_size(int cols, int rows, int r) {
  int per_block = rows_per_block(cols);
  int held = rows - r < per_block ? rows - r : per_block;
  return static_cast<std::size_t>(held) * row_bytes(cols);
}

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// A block aligned to and sized in whole huge pages, so that all of it can
// have them: one fault per 2 MiB. The mapping is made one huge page larger
// and its unaligned ends are given back, so the alignment costs no address
// space. A small image is not worth a huge page.
static const std::size_t huge_page = std::size_t{2} << 20;

static std::size_t mapped_size(std::size_t bytes) {
  return (bytes + huge_page - 1) / huge_page * huge_page;
}

static void* allocate_block(std::size_t bytes) {
  if (bytes < huge_page)
    return std::malloc(bytes);
  std::size_t size = mapped_size(bytes);
  void* mapping = mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED)
    return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(mapping);
  std::uintptr_t aligned = (start + huge_page - 1) / huge_page * huge_page;
  std::size_t head = aligned - start;
  if (head > 0)
    munmap(mapping, head);
  munmap(reinterpret_cast<void*>(aligned + size), huge_page - head);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

static void free_block(void* block, std::size_t bytes) {
  if (bytes < huge_page)
    std::free(block);
  else
    munmap(block, mapped_size(bytes));
}
#else
static void* allocate_block(std::size_t bytes) { return std::malloc(bytes); }

static void free_block(void* block, std::size_t) { std::free(block); }
#endif

bool row_blocks_place(unsigned char** table, int cols, int rows, int r) {
  if (r % rows_per_block(cols) != 0) {
    table[r] = table[r - 1] + cols;
    return true;
  }
  void* block = allocate_block(block_size(cols, rows, r));
  if (block == nullptr)
    return false;
  table[r] = static_cast<unsigned char*>(block);
  return true;
}

void row_blocks_free(unsigned char** table, int cols, int rows, int placed) {
  int per_block = rows_per_block(cols);
  for (int r = 0; r < placed; r += per_block)
    free_block(table[r], block_size(cols, rows, r));
}
