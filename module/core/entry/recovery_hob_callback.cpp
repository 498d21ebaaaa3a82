#include "module/core/entry/callbacks.h"
#include "module/core/pei_services.h"
#include "module/pi/boot_mode.h"
#include "module/pi/guids.h"

namespace {

// The recovery module's range table: five entries whose low two bits of word 0 enable them.
constexpr UINTN RecoveryRangeTableOffset = 0x7CC;
constexpr UINTN RecoveryRangeCount = 5;
constexpr uint32_t RecoveryRangeEnableBits = 0x3;

struct RecoveryRange {
  uint32_t Control;
  uint32_t Limit;
};

}  // namespace

// In a recovery boot the ranges that another module prepared must not stay enabled into DXE.
EFI_STATUS EFIAPI RecoveryHobCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  EFI_BOOT_MODE mode = 0;
  (void)GetBootMode(&mode);
  if (mode != BOOT_IN_RECOVERY_MODE) return EFI_SUCCESS;

  EFI_HOB_GUID_TYPE* hob = FindGuidHob(&RecoveryFixupHobGuid);
  if (hob == nullptr) return EFI_NOT_FOUND;

  auto* ranges = reinterpret_cast<RecoveryRange*>(reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset +
                                                   RecoveryRangeTableOffset);
  for (UINTN k = 0; k < RecoveryRangeCount; ++k) {
    ranges[k].Control &= ~RecoveryRangeEnableBits;
    ranges[k].Limit = 0;
  }
  return EFI_SUCCESS;
}
