/*
 * Carries the board's five recovery ranges through a GUID HOB in both directions: one function
 * packs them into zeroed data that it hands to the PEI core, the other unpacks them from such a
 * HOB.
 */
#include "platform/firmware/recovery_fixup_hob.h"

#include <cstring>
#include <vector>

#include "module/pi/guids.h"
#include "module/pi/hob.h"

namespace platform {

EFI_HOB_GUID_TYPE* PublishRecoveryFixupHob(PeiCore& core, const std::array<BoardDescription::RecoveryRange, 5>& ranges) {
  std::vector<uint8_t> data(RecoveryFixupDataSize, 0);
  for (size_t k = 0; k < ranges.size(); ++k) {
    // Entries are 8 bytes, control first: for k = 4, control goes to 0x7EC and limit to 0x7F0,
    // ending at 0x7F4, the data size.
    std::memcpy(&data[RecoveryRangeTableOffset + 8 * k], &ranges[k].control, 4);
    std::memcpy(&data[RecoveryRangeTableOffset + 8 * k + 4], &ranges[k].limit, 4);
  }
  return core.AddGuidHob(RecoveryFixupHobGuid, data);
}

std::optional<std::array<BoardDescription::RecoveryRange, 5>> ReadRecoveryRanges(const EFI_HOB_GUID_TYPE* hob) {
  // HobLength counts the header too, hence the added data offset. The GUID is not checked here, so
  // the caller must pass the right HOB.
  if (hob == nullptr || hob->Header.HobLength < GuidHobDataOffset + RecoveryFixupDataSize) return std::nullopt;
  const auto* data = reinterpret_cast<const uint8_t*>(hob) + GuidHobDataOffset;
  std::array<BoardDescription::RecoveryRange, 5> ranges{};
  for (size_t k = 0; k < ranges.size(); ++k) {
    std::memcpy(&ranges[k].control, data + RecoveryRangeTableOffset + 8 * k, 4);
    std::memcpy(&ranges[k].limit, data + RecoveryRangeTableOffset + 8 * k + 4, 4);
  }
  return ranges;
}

}  // namespace platform
