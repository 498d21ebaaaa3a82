// EFI_PEI_READ_ONLY_VARIABLE2_PPI over a variable store. GetVariable follows the UEFI rules:
// EFI_INVALID_PARAMETER for a null name, vendor GUID or size, or null data with a non-zero size;
// EFI_NOT_FOUND for a variable the store does not hold; EFI_BUFFER_TOO_SMALL with the size needed
// written back, data untouched; on success the bytes and their size. The attributes are written
// (when asked for) on success and on EFI_BUFFER_TOO_SMALL. Every call is recorded.
// NextVariableName is not offered (its slot is null): nothing in PEI here walks the store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/pi/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct VariableReadRecord {
  std::u16string name;  // empty when the name pointer was null
  EFI_GUID vendor{};    // zero when the GUID pointer was null
  uint32_t sizeAsked = 0;
  uint32_t sizeReturned = 0;  // the size written back, or sizeAsked when none was
  bool dataNull = false;
  EFI_STATUS status = 0;
};

class VariablePpi {
 public:
  // Names longer than this are refused as malformed (a name without its terminator).
  static constexpr size_t MaxNameLength = 1024;

  explicit VariablePpi(const VariableStore& store);
  VariablePpi(const VariablePpi&) = delete;
  VariablePpi& operator=(const VariablePpi&) = delete;

  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const EFI_PEI_READ_ONLY_VARIABLE2_PPI* Interface() const { return &block_.ppi; }
  const std::vector<VariableReadRecord>& Reads() const { return reads_; }

 private:
  static constexpr uint32_t Signature = 0x32564F52;  // "ROV2"

  // The interface is the first member, so that This leads back to the store it reads.
  struct Block {
    EFI_PEI_READ_ONLY_VARIABLE2_PPI ppi;
    uint32_t signature;
    VariablePpi* owner;
  };

  static EFI_STATUS EFIAPI GetVariable(const EFI_PEI_READ_ONLY_VARIABLE2_PPI* This, const char16_t* name,
                                       const EFI_GUID* vendor, uint32_t* attributes, UINTN* size, void* data);
  EFI_STATUS Read(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes, UINTN* size, void* data);

  const VariableStore& store_;
  Block block_;
  std::vector<VariableReadRecord> reads_;
};

}  // namespace platform
