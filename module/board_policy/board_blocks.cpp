/*
 * Gives the board steps checked access to policy blocks as raw bytes. BoardBlock finds a block by
 * its catalogue GUID, and the readers and writers ask Holds first, so a caller can pass its result
 * on without a null test.
 */
#include "module/board_policy/board_blocks.h"

#include "module/policy/byte_fields.h"
#include "module/policy/policy_tables.h"

namespace {

bool Holds(const uint8_t* block, UINTN offset, UINTN width) {
  return block != nullptr && BlockHolds(reinterpret_cast<const ConfigBlock*>(block), offset, width);
}

}  // namespace

uint8_t* BoardBlock(PolicyTable* table, ConfigBlockId id) {
  return reinterpret_cast<uint8_t*>(FindBlockOrNull(table, CatalogueEntry(id).Guid));
}

uint32_t ReadBlockDword(const uint8_t* block, UINTN offset) {
  return Holds(block, offset, 4) ? ReadU32(block + offset) : 0;
}

void WriteBlockByte(uint8_t* block, UINTN offset, uint8_t value) {
  if (Holds(block, offset, 1)) block[offset] = value;
}

void WriteBlockWord(uint8_t* block, UINTN offset, uint16_t value) {
  if (Holds(block, offset, 2)) WriteU16(block + offset, value);
}

void WriteBlockDword(uint8_t* block, UINTN offset, uint32_t value) {
  if (Holds(block, offset, 4)) WriteU32(block + offset, value);
}

// Even a change to one bit needs the whole dword at offset to fit in the block, since it is read,
// merged and written back.
void WriteBlockBits(uint8_t* block, UINTN offset, uint32_t mask, uint32_t value) {
  if (Holds(block, offset, 4)) WriteU32(block + offset, (ReadU32(block + offset) & ~mask) | (value & mask));
}

// The shift is on a 32-bit value, so bit must be 0 to 31.
void WriteBlockBit(uint8_t* block, UINTN offset, uint8_t bit, bool on) {
  WriteBlockBits(block, offset, 1u << bit, on ? 1u << bit : 0);
}
