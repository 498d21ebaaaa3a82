/*
 * Turns the raw data of a HOB into one alternative of the HobDecoding variant. DecodeHob chooses
 * the layout by HOB type and passes GUID extensions on to DecodeGuidHob, which chooses by name.
 * Both compare the data's size with the layout before calling Read, which does no check of its
 * own, and what matches no layout ends as std::monostate.
 */
#include "platform/report/model/hob_decoding.h"

#include <bit>
#include <cstring>

#include "module/pi/crash_log_hob.h"
#include "module/pi/extract_handler_registry.h"
#include "module/pi/gpio_unlock_hob.h"
#include "module/pi/guids.h"
#include "module/pi/hob.h"

namespace platform {
namespace {

// Offsets within the data that follows the 8-byte generic header, in the PI field order:
// a memory allocation's descriptor is name GUID, base, length, memory type and 4 reserved bytes;
// a firmware volume HOB is base and length.
constexpr size_t AllocationNameAt = 0, AllocationBaseAt = 16, AllocationLengthAt = 24, AllocationTypeAt = 32;
// The four reserved bytes count towards the 40, so data that ends right after the memory type, at
// byte 36, is left undecoded.
constexpr size_t AllocationSize = 40;
constexpr size_t VolumeBaseAt = 0, VolumeLengthAt = 8, VolumeSize = 16;
constexpr size_t DescriptorData = sizeof(EFI_HOB_GENERIC_HEADER);
// The PI struct starts with the generic header, which the data lacks, so sizes and offsets taken
// from the struct are reduced by its 8 bytes: ResourceType at 24 in the struct is read at 16.
constexpr size_t DescriptorSize = sizeof(EFI_HOB_RESOURCE_DESCRIPTOR) - DescriptorData;

// Copies with memcpy because a field may lie at an address not aligned for T. The caller must make
// sure that at + sizeof(T) does not exceed the size of bytes.
template <typename T>
T Read(const std::vector<uint8_t>& bytes, size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

bool Same(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

HobDecoding DecodeGuidHob(const EFI_GUID& name, const std::vector<uint8_t>& data) {
  // The size check covers the whole registry, so the fixed offsets read below stay within the
  // data.
  if (Same(name, ExtractHandlerRegistryGuid) && data.size() >= sizeof(ExtractHandlerRegistry)) {
    ExtractionRegistryHobFields fields;
    fields.signature = Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, Signature));
    fields.count = Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, Count));
    fields.guidTable = Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, GuidTable));
    fields.decodeTable = Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, DecodeTable));
    fields.getInfoTable = Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, GetInfoTable));
    // The stored count comes from the HOB and may exceed the arrays; the capacity bound keeps the
    // reads inside them, while fields.count still shows the stored value.
    for (uint32_t i = 0; i < fields.count && i < ExtractHandlerCapacity; ++i)
      fields.handlers.push_back({Read<EFI_GUID>(data, offsetof(ExtractHandlerRegistry, Guids) + i * sizeof(EFI_GUID)),
                                 Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, Decode) + i * 4),
                                 Read<uint32_t>(data, offsetof(ExtractHandlerRegistry, GetInfo) + i * 4)});
    return fields;
  }
  if (Same(name, ModuleVolumeRecordGuid) && data.size() >= 4) return ModuleVolumeRecordHobFields{Read<uint32_t>(data, 0)};
  if (Same(name, LzmaSectionGuid) && data.size() >= sizeof(EFI_GUID))
    return SectionAnnouncementHobFields{Read<EFI_GUID>(data, 0)};
  if (Same(name, GpioUnlockHobGuid)) {
    GpioUnlockHobFields fields;
    // The division drops a partial entry at the end. Empty data gives zero entries, yet still a
    // GpioUnlockHobFields and not monostate.
    fields.entries = static_cast<uint32_t>(data.size() / sizeof(PadUnlockEntry));
    for (uint32_t i = 0; i < fields.entries; ++i) {
      // Each entry starts with the config mask, and the output mask follows at byte 4. Config
      // masks 0x5 and 0x1 in two entries add up to 3 pads.
      fields.configUnlockPads += std::popcount(Read<uint32_t>(data, i * sizeof(PadUnlockEntry)));
      fields.outputUnlockPads += std::popcount(Read<uint32_t>(data, i * sizeof(PadUnlockEntry) + 4));
    }
    return fields;
  }
  if (Same(name, CrashLogHobGuid)) {
    CrashLogHobFields fields;
    // Testing the end of the entry, not its start, stops the loop before a truncated last entry.
    for (size_t at = 0; at + sizeof(CrashLogHobEntry) <= data.size(); at += sizeof(CrashLogHobEntry))
      fields.entries.push_back({Read<uint64_t>(data, at + offsetof(CrashLogHobEntry, Address)),
                                Read<uint32_t>(data, at + offsetof(CrashLogHobEntry, Size))});
    return fields;
  }
  if (Same(name, CpuPowerInfoHobGuid)) return DecodedInSection{"Microcode patch and processor power"};
  // Also reached by a known GUID whose data failed its size check above.
  return std::monostate{};
}

}  // namespace

HobDecoding DecodeHob(const HobReport& hob) {
  const std::vector<uint8_t>& data = hob.data;
  switch (hob.type) {
    case EFI_HOB_TYPE_MEMORY_ALLOCATION:
      // Only too little data is refused; bytes beyond the layout are ignored. The break leads to
      // the monostate at the end.
      if (data.size() < AllocationSize) break;
      return MemoryAllocationHobFields{Read<EFI_GUID>(data, AllocationNameAt), Read<uint64_t>(data, AllocationBaseAt),
                                       Read<uint64_t>(data, AllocationLengthAt), Read<uint32_t>(data, AllocationTypeAt)};
    case EFI_HOB_TYPE_RESOURCE_DESCRIPTOR:
      if (data.size() < DescriptorSize) break;
      return ResourceDescriptorHobFields{
          Read<EFI_GUID>(data, offsetof(EFI_HOB_RESOURCE_DESCRIPTOR, Owner) - DescriptorData),
          Read<uint32_t>(data, offsetof(EFI_HOB_RESOURCE_DESCRIPTOR, ResourceType) - DescriptorData),
          Read<uint32_t>(data, offsetof(EFI_HOB_RESOURCE_DESCRIPTOR, ResourceAttribute) - DescriptorData),
          Read<uint64_t>(data, offsetof(EFI_HOB_RESOURCE_DESCRIPTOR, PhysicalStart) - DescriptorData),
          Read<uint64_t>(data, offsetof(EFI_HOB_RESOURCE_DESCRIPTOR, ResourceLength) - DescriptorData)};
    case EFI_HOB_TYPE_FV:
      if (data.size() < VolumeSize) break;
      return FirmwareVolumeHobFields{Read<uint64_t>(data, VolumeBaseAt), Read<uint64_t>(data, VolumeLengthAt)};
    case EFI_HOB_TYPE_GUID_EXTENSION:
      if (hob.guid) return DecodeGuidHob(*hob.guid, data);
      break;
    default:
      break;
  }
  return std::monostate{};
}

}  // namespace platform
