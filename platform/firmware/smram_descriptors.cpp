/*
 * Turns the board's SMRAM description into the data bytes of a HOB and has the PEI core add it to
 * its list.
 */
#include "platform/firmware/smram_descriptors.h"

#include <cstring>

#include "module/pi/guids.h"

namespace platform {
namespace {

}  // namespace

std::vector<uint8_t> SmramDescriptorHobData(const BoardDescription::Smram& smram) {
  // Sized by the descriptors present, not by the claimed count: three descriptors with a claimed
  // count of 5 give room for three while the count field reads 5.
  std::vector<uint8_t> bytes(SmramHobDescriptorsOffset + smram.descriptors.size() * sizeof(SmramDescriptor), 0);
  const uint32_t count = smram.claimedCount.value_or(static_cast<uint32_t>(smram.descriptors.size()));
  std::memcpy(bytes.data() + SmramHobCountOffset, &count, sizeof(count));
  for (size_t i = 0; i < smram.descriptors.size(); ++i) {
    const BoardDescription::SmramDescriptor& d = smram.descriptors[i];
    // Copied field by field, because the board's descriptor type is separate from the HOB's
    // layout.
    const SmramDescriptor descriptor = {d.physicalStart, d.cpuStart, d.size, d.state};
    std::memcpy(bytes.data() + SmramHobDescriptorsOffset + i * sizeof(SmramDescriptor), &descriptor,
                sizeof(descriptor));
  }
  return bytes;
}

EFI_HOB_GUID_TYPE* PublishSmramDescriptors(PeiCore& core, const BoardDescription::Smram& smram) {
  return core.AddGuidHob(SmramDescriptorHobGuid, SmramDescriptorHobData(smram));
}

}  // namespace platform
