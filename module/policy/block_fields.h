// The one way into the fields of a configuration block: the mapping rows, the board step's rows and
// code, and the EC service block all write through here. A field lies inside its block when it
// starts at or after the block header (whose size and GUID chain the silicon code's table) and ends
// within the size that header records; a write of a field that does not is refused and leaves the
// block as it was. The size is the silicon code's only promise of how far its block goes.
//
// Fields at constant offsets are held to the catalogue's size for their block when the module is
// built: FieldOf below, and the checks of every row table (PolicyRowWellFormed,
// BoardFieldRowsFit). The run-time check stays behind every write all the same, because the silicon
// code may make a block shorter than the catalogue expects, and computed offsets (per-record and
// per-entry fields) have only that check.
#pragma once

#include "module/pi/policy_table.h"

// ---- Fields ----
// Offset from the block start, header included; width in bytes. A value field is 1, 2 or 4 bytes
// wide and little-endian at any alignment; WriteBlockBytes takes any width.
struct BlockField {
  UINTN Offset;
  UINTN Width;
};

constexpr BlockField ByteField(UINTN offset) { return {offset, 1}; }
constexpr BlockField WordField(UINTN offset) { return {offset, 2}; }
constexpr BlockField DwordField(UINTN offset) { return {offset, 4}; }

// ---- At build time ----
// Whether width bytes at offset lie in the data of the block as the catalogue sizes it. Written so
// that no sum can wrap.
constexpr bool FieldFitsCatalogue(ConfigBlockId id, UINTN offset, UINTN width) {
  if (id >= ConfigBlockIdCount) return false;
  const UINTN size = CatalogueEntry(id).Size;
  return offset >= ConfigBlockDataOffset && width <= size && offset <= size - width;
}

// Never defined: a constant field outside its block reaches this call while the compiler evaluates
// FieldOf, and the build stops there.
void ConstantFieldOutsideItsBlock();

// A field at a constant offset of block id, refused by the compiler unless it fits the catalogue.
consteval BlockField FieldOf(ConfigBlockId id, UINTN offset, UINTN width) {
  if (!FieldFitsCatalogue(id, offset, width)) ConstantFieldOutsideItsBlock();
  return {offset, width};
}

// ---- At run time ----
// Whether the field lies inside this block's data as its header sizes it; false for a null block.
bool BlockHoldsField(const ConfigBlock* block, BlockField field);

// The bits of mask take value's bits; the others keep theirs. EFI_SUCCESS when written;
// EFI_NOT_FOUND for a null block (a block the table does not hold has nothing to write);
// EFI_BAD_BUFFER_SIZE for a field outside the block, and EFI_INVALID_PARAMETER for a width other
// than 1, 2 or 4, both with the block untouched. Every caller in the module skips a refused write,
// as a missing block is skipped, so the status is there to be tested, not to be acted on.
EFI_STATUS WriteBlockField(ConfigBlock* block, BlockField field, uint32_t mask, uint32_t value);

// The whole field takes value (its low bytes, for a narrower field).
inline EFI_STATUS SetBlockField(ConfigBlock* block, BlockField field, uint32_t value) {
  return WriteBlockField(block, field, 0xFFFFFFFFu, value);
}

// One bit of the field set to 1 when on, else cleared.
inline EFI_STATUS SetBlockBit(ConfigBlock* block, BlockField field, uint8_t bit, bool on) {
  return WriteBlockField(block, field, 1u << bit, on ? 1u << bit : 0u);
}

// The field's Width bytes copied from bytes, for values wider than a dword (digests, 64-bit
// values). The same statuses as WriteBlockField, any width.
EFI_STATUS WriteBlockBytes(ConfigBlock* block, BlockField field, const void* bytes);

// The field's value (1, 2 or 4 bytes), or 0 with the same refusals as WriteBlockField.
EFI_STATUS ReadBlockField(const ConfigBlock* block, BlockField field, uint32_t* value);
