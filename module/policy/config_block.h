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
// Whether width bytes at offset lie in the block's data: at or after its header, whose size and GUID
// chain the silicon code's table, and within the size that header records. The size is the silicon
// code's only promise of how far its block goes, so every access of a block field is held to it;
// the test is written so that a computed offset near the top of the address range cannot wrap past
// it. Writes go through block_fields.h, which holds them to this.
inline bool BlockHolds(const ConfigBlock* block, UINTN offset, UINTN width) {
  const auto* const size = reinterpret_cast<const uint8_t*>(block) + offsetof(EFI_HOB_GENERIC_HEADER, HobLength);
  const UINTN recorded = static_cast<UINTN>(size[0] | (size[1] << 8));
  return offset >= ConfigBlockDataOffset && width <= recorded && offset <= recorded - width;
}
