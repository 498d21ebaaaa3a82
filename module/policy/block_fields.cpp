#include "module/policy/block_fields.h"

#include "module/core/pei_services.h"
#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"

namespace {

bool IsValueWidth(UINTN width) { return width == 1 || width == 2 || width == 4; }

uint32_t WidthMask(UINTN width) { return width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1u; }

uint8_t* FieldAt(ConfigBlock* block, BlockField field) { return reinterpret_cast<uint8_t*>(block) + field.Offset; }

uint32_t LoadValue(const uint8_t* at, UINTN width) {
  if (width == 1) return *at;
  if (width == 2) return ReadU16(at);
  return ReadU32(at);
}

void StoreValue(uint8_t* at, UINTN width, uint32_t value) {
  if (width == 1) {
    *at = static_cast<uint8_t>(value);
  } else if (width == 2) {
    WriteU16(at, static_cast<uint16_t>(value));
  } else {
    WriteU32(at, value);
  }
}

EFI_STATUS Refusal(const ConfigBlock* block, BlockField field) {
  if (block == nullptr) return EFI_NOT_FOUND;
  return BlockHoldsField(block, field) ? EFI_SUCCESS : EFI_BAD_BUFFER_SIZE;
}

}  // namespace

bool BlockHoldsField(const ConfigBlock* block, BlockField field) {
  return block != nullptr && BlockHolds(block, field.Offset, field.Width);
}

EFI_STATUS WriteBlockField(ConfigBlock* block, BlockField field, uint32_t mask, uint32_t value) {
  if (!IsValueWidth(field.Width)) return EFI_INVALID_PARAMETER;
  const EFI_STATUS refused = Refusal(block, field);
  if (EFI_ERROR(refused)) return refused;
  uint8_t* const at = FieldAt(block, field);
  const uint32_t bits = mask & WidthMask(field.Width);
  StoreValue(at, field.Width, (LoadValue(at, field.Width) & ~bits) | (value & bits));
  return EFI_SUCCESS;
}

EFI_STATUS WriteBlockBytes(ConfigBlock* block, BlockField field, const void* bytes) {
  const EFI_STATUS refused = Refusal(block, field);
  if (EFI_ERROR(refused)) return refused;
  (void)CopyBytes(FieldAt(block, field), bytes, field.Width);  // returns its destination
  return EFI_SUCCESS;
}

EFI_STATUS ReadBlockField(const ConfigBlock* block, BlockField field, uint32_t* value) {
  *value = 0;
  if (!IsValueWidth(field.Width)) return EFI_INVALID_PARAMETER;
  const EFI_STATUS refused = Refusal(block, field);
  if (EFI_ERROR(refused)) return refused;
  *value = LoadValue(reinterpret_cast<const uint8_t*>(block) + field.Offset, field.Width);
  return EFI_SUCCESS;
}
