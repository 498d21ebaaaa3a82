// The board step's writes into the post-memory policy blocks. Every write names its block by its
// place in the catalogue and is skipped when the block is missing or when the field would reach past
// the size the silicon code recorded for the block: the board overrides are small, fixed changes,
// and a missing block simply has nothing to override.
#pragma once

#include "module/policy/config_block.h"

// The block, or null when the table is absent or holds no such block.
uint8_t* BoardBlock(PolicyTable* table, ConfigBlockId id);

// Fields at byte offsets from the block start, header included. A null block reads 0.
uint32_t ReadBlockDword(const uint8_t* block, UINTN offset);
void WriteBlockByte(uint8_t* block, UINTN offset, uint8_t value);
void WriteBlockWord(uint8_t* block, UINTN offset, uint16_t value);
void WriteBlockDword(uint8_t* block, UINTN offset, uint32_t value);
// The bits of mask take value's bits; the others keep theirs.
void WriteBlockBits(uint8_t* block, UINTN offset, uint32_t mask, uint32_t value);
// One bit of a dword set to 1 when on, else cleared.
void WriteBlockBit(uint8_t* block, UINTN offset, uint8_t bit, bool on);
