// The lookup of a policy block by its GUID.
#pragma once

#include "module/pi/policy_table.h"

// ---- Lookup ----
// Success with *block set, or EFI_NOT_FOUND with *block untouched. Never writes the table. The walk
// is bounded by the table's 16-bit block count and 16-bit length, so a corrupt table (a block of
// size 0, a count larger than the table) ends the search instead of running away, and no byte past
// the length is read: a block is compared only when its size and GUID lie inside the table.
[[nodiscard]] EFI_STATUS FindConfigBlock(PolicyTable* table, const EFI_GUID* guid, ConfigBlock** block);

// ---- Extent ----
// Whether the block's recorded size covers width bytes at offset. The size is the silicon code's
// only promise of how far its block goes, so every write into a block is held to it.
inline bool BlockHolds(const ConfigBlock* block, UINTN offset, UINTN width) {
  const auto* const size = reinterpret_cast<const uint8_t*>(block) + offsetof(EFI_HOB_GENERIC_HEADER, HobLength);
  return offset + width <= static_cast<UINTN>(size[0] | (size[1] << 8));
}
