// A module image comes from a file anyone can hand peisim (boot --image, flash --image): any bytes
// reach the loader. What it accepts it must be able to place: every section, the headers and each
// relocated field inside SizeOfImage, the bytes each section takes from the file inside the file
// (a section that takes none may point anywhere), so that placing reads and writes nothing past
// its buffers, and at the preferred base the placed headers are the file's. The image is placed
// twice, at two bases, and only relocated fields may differ.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "platform/board/input_error.h"
#include "platform/image/pe32_loader.h"

namespace {

// Images this large are read and checked but not placed: zeroing tens of MiB a run would leave
// the fuzzer little time for the checks, and placing does not depend on the size.
constexpr uint32_t MaxPlacedSize = 4u << 20;

uint8_t Sum8(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  uint8_t sum = 0;
  for (size_t i = from; i < to; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

// Random edits of a firmware file almost never keep its size and checksums right, so most inputs
// get them made right: the fuzzer then spends its time on the sections and the image inside.
void RepairFirmwareFile(std::vector<uint8_t>& file) {
  if (file.size() < sizeof(EFI_FFS_FILE_HEADER) || file.size() > FfsMaxSize) return;
  if (file[0] == 'M' && file[1] == 'Z') return;
  const auto size = static_cast<uint32_t>(file.size());
  file[0x13] = static_cast<uint8_t>(file[0x13] & ~FFS_ATTRIB_LARGE_FILE);
  file[0x14] = static_cast<uint8_t>(size);
  file[0x15] = static_cast<uint8_t>(size >> 8);
  file[0x16] = static_cast<uint8_t>(size >> 16);
  file[0x10] = 0;
  file[0x11] = 0;
  file[0x10] = static_cast<uint8_t>(-(Sum8(file, 0, sizeof(EFI_FFS_FILE_HEADER)) - file[0x17]));
  file[0x11] = (file[0x13] & FFS_ATTRIB_CHECKSUM) != 0
                   ? static_cast<uint8_t>(-Sum8(file, sizeof(EFI_FFS_FILE_HEADER), file.size()))
                   : FFS_FIXED_CHECKSUM;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: bit 0 keeps a firmware file's own size and checksums.
  const uint8_t mode = data[0];
  // A buffer of exactly the input's size, so that any read past it is outside the allocation.
  std::vector<uint8_t> file(data + 1, data + size);
  if ((mode & 1) == 0) RepairFirmwareFile(file);

  platform::Pe32Image image;
  try {
    image = platform::ReadPe32Image(file, "fuzz.efi");
  } catch (const platform::InputError&) {
    return 0;
  }
  if (image.sizeOfHeaders > image.sizeOfImage || image.sizeOfImage > platform::MaxPe32ImageSize) __builtin_trap();
  for (const platform::Pe32Section& section : image.sections)
    if (uint64_t{section.virtualAddress} + section.virtualSize > image.sizeOfImage ||
        section.fileSize > section.virtualSize ||
        (section.fileSize != 0 && uint64_t{section.fileOffset} + section.fileSize > image.bytes.size()))
      __builtin_trap();
  for (const platform::Pe32Relocation& relocation : image.relocations)
    if (uint64_t{relocation.offset} + 4 > image.sizeOfImage) __builtin_trap();
  if (image.sizeOfImage > MaxPlacedSize) return 0;

  // Exactly SizeOfImage bytes each, so that a write past the image is outside the allocation.
  std::vector<uint8_t> preferred(image.sizeOfImage), moved(image.sizeOfImage);
  platform::PlacePe32ImageAt(image, preferred, image.preferredBase);
  platform::PlacePe32ImageAt(image, moved, image.preferredBase + 0x12345000u);
  if (std::memcmp(preferred.data(), image.bytes.data(), image.sizeOfHeaders) != 0) __builtin_trap();
  std::vector<bool> relocated(image.sizeOfImage);
  for (const platform::Pe32Relocation& relocation : image.relocations)
    for (uint32_t i = 0; i < 4; ++i) relocated[relocation.offset + i] = true;
  for (uint32_t at = 0; at < image.sizeOfImage; ++at)
    if (!relocated[at] && preferred[at] != moved[at]) __builtin_trap();
  return 0;
}
