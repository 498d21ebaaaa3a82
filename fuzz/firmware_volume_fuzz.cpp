// Firmware volumes come from flash, which anyone with a programmer can write: any bytes reach the
// walk that the PEI core's file services and the flash tools use. Every file it returns is read
// byte by byte, header and data, so that AddressSanitizer sees a span that reaches past the input,
// and so is every section the PEI core's section search finds in it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "platform/firmware/file_sections.h"
#include "platform/firmware/firmware_volume_image.h"

namespace {

constexpr size_t MapOffset = offsetof(EFI_FIRMWARE_VOLUME_HEADER, BlockMap);
constexpr size_t RepairedHeaderLength = MapOffset + 2 * sizeof(EFI_FV_BLOCK_MAP_ENTRY);

// Random bytes almost never carry a header the walk accepts (signature, checksum, a block map
// that covers the length), so most inputs get one: the fuzzer then spends its time on the files.
void RepairHeader(std::vector<uint8_t>& volume, bool ffs3) {
  EFI_FIRMWARE_VOLUME_HEADER header;
  std::memcpy(&header, volume.data(), sizeof(header));
  header.FileSystemGuid = ffs3 ? EFI_FIRMWARE_FILE_SYSTEM3_GUID : EFI_FIRMWARE_FILE_SYSTEM2_GUID;
  header.FvLength = volume.size();
  header.Signature = EFI_FVH_SIGNATURE;
  header.HeaderLength = RepairedHeaderLength;
  header.Revision = EFI_FVH_REVISION;
  header.Checksum = 0;
  header.BlockMap[0] = {1, static_cast<uint32_t>(volume.size())};
  std::memcpy(volume.data(), &header, sizeof(header));
  std::memset(volume.data() + sizeof(header), 0, RepairedHeaderLength - sizeof(header));
  uint16_t sum = 0;
  for (size_t i = 0; i < RepairedHeaderLength; i += 2) sum = static_cast<uint16_t>(sum + (volume[i] | (volume[i + 1] << 8)));
  const uint16_t checksum = static_cast<uint16_t>(-sum);
  std::memcpy(volume.data() + offsetof(EFI_FIRMWARE_VOLUME_HEADER, Checksum), &checksum, sizeof(checksum));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: bit 0 keeps the input's own header, bit 1 asks for FFS3 in a repaired one.
  const uint8_t mode = data[0];
  // A buffer of exactly the input's size, so that any read past it is outside the allocation.
  std::vector<uint8_t> volume(data + 1, data + size);
  if ((mode & 1) == 0 && volume.size() >= RepairedHeaderLength) RepairHeader(volume, (mode & 2) != 0);

  const auto reader = platform::FirmwareVolumeReader::Open(volume);
  if (!reader) return 0;
  volatile uint8_t sink = 0;
  for (const platform::VolumeFile& file : reader->Files()) {
    const auto* header = reinterpret_cast<const uint8_t*>(file.header);
    for (uint32_t i = 0; i < file.headerSize; ++i) sink = sink ^ header[i];
    for (const uint8_t byte : file.data) sink = sink ^ byte;
    // The file is where the walk says it is and as long as it says.
    if (header + file.headerSize != file.data.data() || file.headerSize + file.data.size() != file.size) __builtin_trap();
    if (!reader->FileAt(file.header)) __builtin_trap();
    // A search by name, which sums only the file it accepts, finds a file of that name no later than this one.
    const auto named = reader->FindFile(nullptr, [&file](const EFI_FFS_FILE_HEADER& header) {
      return std::memcmp(&header.Name, &file.header->Name, sizeof(EFI_GUID)) == 0;
    });
    if (!named || reinterpret_cast<const uint8_t*>(named->header) > header) __builtin_trap();
    for (const platform::FileSection& section : platform::SectionsOf(file.data)) {
      for (const uint8_t byte : section.data) sink = sink ^ byte;
      if (section.offset + section.size > file.data.size()) __builtin_trap();
      if (const auto guided = platform::GuidedSectionOf(section, file.data))
        for (const uint8_t byte : guided->content) sink = sink ^ byte;
    }
    // The search descends into unprocessed GUID-defined sections; every instance it finds lies in the file.
    for (uint32_t instance = 0; instance < 4; ++instance) {
      const auto found = platform::FindSection(file.data, EFI_SECTION_RAW, instance);
      if (!found) break;
      if (found->offset + found->size > file.data.size()) __builtin_trap();
      for (const uint8_t byte : found->data) sink = sink ^ byte;
    }
  }
  return 0;
}
