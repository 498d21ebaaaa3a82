#include "module/policy/config_block.h"

#include "module/policy/byte_fields.h"

namespace {

constexpr UINTN PolicyTableHeaderSize = sizeof(PolicyTable);
constexpr UINTN BlockSizeOffset = offsetof(EFI_HOB_GENERIC_HEADER, HobLength);
constexpr UINTN BlockGuidOffset = offsetof(ConfigBlock, Header.Name);
// The bytes the lookup reads of a candidate: its size and its GUID.
constexpr UINTN BlockNameEnd = sizeof(EFI_HOB_GUID_TYPE);

// Word by word, as the silicon code's own lookup compares; the candidate may sit at any alignment.
bool BlockNameIs(const uint8_t* block, const EFI_GUID* guid) {
  const uint8_t* name = block + BlockGuidOffset;
  for (UINTN word = 0; word < sizeof(EFI_GUID); word += 4) {
    if (ReadU32(name + word) != ReadU32(reinterpret_cast<const uint8_t*>(guid) + word)) return false;
  }
  return true;
}

}  // namespace

EFI_STATUS FindConfigBlock(PolicyTable* table, const EFI_GUID* guid, ConfigBlock** block) {
  auto* const base = reinterpret_cast<uint8_t*>(table);
  const uint16_t count = ReadU16(base + offsetof(PolicyTable, BlockCount));
  const uint16_t limit = ReadU16(base + BlockSizeOffset);

  uint32_t offset = 0;
  for (uint16_t index = 0; index < count; ++index) {
    // A candidate is compared only when the header that names it lies inside the table's length;
    // its size may still claim more bytes than the table has. Blocks only move further out, so
    // the first header that does not fit ends the walk.
    if (PolicyTableHeaderSize + offset + BlockNameEnd > limit) break;
    uint8_t* const candidate = base + PolicyTableHeaderSize + offset;
    if (BlockNameIs(candidate, guid)) {
      *block = reinterpret_cast<ConfigBlock*>(candidate);
      return EFI_SUCCESS;
    }
    // A size of 0 compares the same block again; the count still ends the walk.
    offset += ReadU16(candidate + BlockSizeOffset);
  }
  return EFI_NOT_FOUND;
}
