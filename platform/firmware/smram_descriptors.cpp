#include "platform/firmware/smram_descriptors.h"

#include <cstring>

#include "module/pi/guids.h"

namespace platform {
namespace {

void Put64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

}  // namespace

std::vector<uint8_t> SmramDescriptorHobData(const BoardDescription::Smram& smram) {
  constexpr size_t HeaderBytes = 8;  // count and padding
  std::vector<uint8_t> bytes(HeaderBytes + smram.descriptors.size() * SmramDescriptorBytes, 0);
  const uint32_t count = smram.claimedCount.value_or(static_cast<uint32_t>(smram.descriptors.size()));
  std::memcpy(bytes.data(), &count, sizeof(count));
  for (size_t i = 0; i < smram.descriptors.size(); ++i) {
    const BoardDescription::SmramDescriptor& d = smram.descriptors[i];
    const size_t at = HeaderBytes + i * SmramDescriptorBytes;
    Put64(bytes, at + 0x00, d.physicalStart);
    Put64(bytes, at + 0x08, d.cpuStart);
    Put64(bytes, at + 0x10, d.size);
    Put64(bytes, at + 0x18, d.state);
  }
  return bytes;
}

EFI_HOB_GUID_TYPE* PublishSmramDescriptors(PeiCore& core, const BoardDescription::Smram& smram) {
  return core.AddGuidHob(SmramDescriptorHobGuid, SmramDescriptorHobData(smram));
}

}  // namespace platform
