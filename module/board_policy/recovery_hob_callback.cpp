#include "module/board_policy/recovery_hob_callback.h"

#include "module/core/pei_services.h"
#include "module/pi/boot_mode.h"
#include "module/pi/hob.h"
#include "module/policy/byte_fields.h"

namespace {

// The recovery module's range table: five entries whose low two bits of word 0 enable them.
constexpr UINTN RecoveryRangeTableOffset = 0x7CC;
constexpr UINTN RecoveryRangeCount = 5;
constexpr UINTN RecoveryRangeSize = 8;
constexpr uint32_t RecoveryRangeEnableBits = 0x3;

}  // namespace

// In a recovery boot the ranges that another module prepared must not stay enabled into DXE. A HOB
// too short to hold the whole table has no table to clear: writing the entries would reach past
// the HOB into whatever follows it in the list.
EFI_STATUS EFIAPI RecoveryHobCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  EFI_BOOT_MODE mode = 0;
  (void)GetBootMode(&mode);
  if (mode != BOOT_IN_RECOVERY_MODE) return EFI_SUCCESS;

  EFI_HOB_GUID_TYPE* hob = FindGuidHob(&RecoveryFixupHobGuid);
  if (hob == nullptr) return EFI_NOT_FOUND;
  if (hob->Header.HobLength < GuidHobDataOffset + RecoveryRangeTableOffset + RecoveryRangeCount * RecoveryRangeSize)
    return EFI_NOT_FOUND;

  uint8_t* const table = reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset + RecoveryRangeTableOffset;
  for (UINTN k = 0; k < RecoveryRangeCount; ++k) {
    uint8_t* const entry = table + RecoveryRangeSize * k;
    WriteU32(entry, ReadU32(entry) & ~RecoveryRangeEnableBits);
    WriteU32(entry + 4, 0);
  }
  return EFI_SUCCESS;
}
