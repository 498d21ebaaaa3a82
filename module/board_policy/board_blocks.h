// The board step's writes into the post-memory policy blocks. Its fixed writes are rows of block,
// field, mask and value, walked by one loop; what it computes is written by code through the same
// field API (module/policy/block_fields.h). Either way a write is skipped when its block is missing
// or when the field does not lie inside the size the silicon code recorded for the block: the
// board overrides are small, fixed changes, and a missing block simply has nothing to override.
#pragma once

#include <array>

#include "module/policy/block_fields.h"
#include "module/policy/config_block.h"

// The block, or null when the table is absent or holds no such block.
ConfigBlock* BoardBlock(PolicyTable* table, ConfigBlockId id);

// ---- Rows ----
// The bits of Mask of the field take Value's bits; the others keep theirs. A row with a Count
// writes Count fields, each Stride bytes after the one before. A row whose mask is 0 writes
// nothing: a board setting that the board's own data leaves off.
struct BoardFieldRow {
  ConfigBlockId Block = ConfigBlockIdCount;
  uint8_t Width = 0;  // 1, 2 or 4 bytes
  uint8_t Count = 1;
  uint16_t Offset = 0;  // from the block start: the first data byte is at 0x1C
  uint16_t Stride = 0;
  uint32_t Mask = 0;
  uint32_t Value = 0;
};

constexpr BoardFieldRow SetByte(ConfigBlockId block, uint16_t offset, uint8_t value) {
  return {block, 1, 1, offset, 0, 0xFFu, value};
}
constexpr BoardFieldRow SetWord(ConfigBlockId block, uint16_t offset, uint16_t value) {
  return {block, 2, 1, offset, 0, 0xFFFFu, value};
}
constexpr BoardFieldRow SetDword(ConfigBlockId block, uint16_t offset, uint32_t value) {
  return {block, 4, 1, offset, 0, 0xFFFFFFFFu, value};
}
// Bits of a dword: those of mask take value's.
constexpr BoardFieldRow SetBits(ConfigBlockId block, uint16_t offset, uint32_t mask, uint32_t value) {
  return {block, 4, 1, offset, 0, mask, value & mask};
}
constexpr BoardFieldRow SetBit(ConfigBlockId block, uint16_t offset, uint8_t bit, bool on) {
  return SetBits(block, offset, 1u << bit, on ? 1u << bit : 0u);
}
// "(dword AND kept) OR set": the bits outside kept are cleared, those of set are set.
constexpr BoardFieldRow KeepAndSet(ConfigBlockId block, uint16_t offset, uint32_t kept, uint32_t set) {
  return SetBits(block, offset, ~kept | set, set);
}
// The row for count fields, stride bytes apart.
constexpr BoardFieldRow Repeated(BoardFieldRow row, uint8_t count, uint16_t stride) {
  row.Count = count;
  row.Stride = stride;
  return row;
}
// The row when the board's data asks for it, else a row that writes nothing.
constexpr BoardFieldRow OnlyIf(bool wanted, BoardFieldRow row) {
  if (!wanted) row.Mask = 0;
  return row;
}

// Runs the rows in order. The board step looks its blocks up in the post-memory table.
void ApplyBoardFieldRows(PolicyTable* table, const BoardFieldRow* rows, UINTN count);
// One row into a block already looked up (null: nothing written), for a step whose rows are
// interleaved with other work.
void ApplyBoardFieldRow(ConfigBlock* block, const BoardFieldRow& row);

template <UINTN N>
void ApplyBoardFieldRows(PolicyTable* table, const BoardFieldRow (&rows)[N]) {
  ApplyBoardFieldRows(table, rows, N);
}
template <UINTN N>
void ApplyBoardFieldRows(PolicyTable* table, const std::array<BoardFieldRow, N>& rows) {
  ApplyBoardFieldRows(table, rows.data(), N);
}

// ---- Checking a table at compile time ----
// True when every row names a post-memory catalogue block, has a value width, a count and a mask
// inside that width, and every field it writes, from the first to the last of its count, lies in
// the block's data as the catalogue sizes the block.
constexpr bool BoardFieldRowFits(const BoardFieldRow& row) {
  if (row.Block >= ConfigBlockIdCount || CatalogueEntry(row.Block).Table != PolicyStage::PostMem) return false;
  if ((row.Width != 1 && row.Width != 2 && row.Width != 4) || row.Count == 0) return false;
  if (row.Width < 4 && (row.Mask >> (8u * row.Width)) != 0) return false;
  const UINTN last = row.Offset + static_cast<UINTN>(row.Stride) * (row.Count - 1u);
  return FieldFitsCatalogue(row.Block, row.Offset, row.Width) && FieldFitsCatalogue(row.Block, last, row.Width);
}

template <UINTN N>
constexpr bool BoardFieldRowsFit(const BoardFieldRow (&rows)[N]) {
  for (const BoardFieldRow& row : rows)
    if (!BoardFieldRowFits(row)) return false;
  return true;
}
template <UINTN N>
constexpr bool BoardFieldRowsFit(const std::array<BoardFieldRow, N>& rows) {
  for (const BoardFieldRow& row : rows)
    if (!BoardFieldRowFits(row)) return false;
  return true;
}
