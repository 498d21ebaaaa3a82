#include "platform/image/pe32_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/board/input_error.h"
#include "platform/board/input_file.h"
#include "platform/firmware/ffs_file_checks.h"
#include "platform/image/pe32_loader_firmware_file.h"
#include "platform/image/pe32_loader_headers.h"
#include "platform/image/pe32_loader_layout.h"
#include "platform/image/pe32_loader_relocations.h"
#include "platform/text/sha256_text.h"

namespace platform {
namespace {

bool HasPeSignature(std::span<const uint8_t> file) {
  if (file.size() < pe32::DosHeaderSize) return false;
  const uint64_t at = pe32::Read32(file.data() + pe32::DosPeHeaderOffset);
  return at + pe32::PeSignatureSize <= file.size() && pe32::Read32(file.data() + at) == pe32::PeSignature;
}

// Whether the file is read as an image rather than as a PEIM file. A PEIM file starts with its
// name, a GUID, which starts with "MZ" or "VZ" as readily as with anything else; so a file whose
// first bytes are also a valid file header is an image only when its DOS header leads to a PE
// signature.
bool ReadAsImage(std::span<const uint8_t> file) {
  if (file.size() < sizeof(uint16_t)) return false;
  const uint16_t signature = pe32::Read16(file.data());
  if (signature != pe32::DosSignature && signature != pe32::TeSignature) return false;
  if (file.size() < sizeof(EFI_FFS_FILE_HEADER) || !FfsHeaderChecksumValid(file.first(sizeof(EFI_FFS_FILE_HEADER))))
    return true;
  return signature == pe32::DosSignature && HasPeSignature(file);
}

}  // namespace

Pe32Image ReadPe32Image(std::span<const uint8_t> file, std::string_view fileName) {
  Pe32Image image;
  image.fileName = std::string(fileName);
  Pe32Source source{VisibleText(fileName), false};
  std::span<const uint8_t> pe32 = file;
  if (!ReadAsImage(file)) {
    pe32 = ReadPe32FirmwareFile(file, fileName).pe32;
    source.inFirmwareFile = true;
    image.fromFirmwareFile = true;
  }
  if (pe32.size() > MaxPe32ImageSize)
    source.Refuse(fmt::format("{:#x} bytes, more than the {:#x} (64 MiB) the loader reads", pe32.size(), MaxPe32ImageSize));
  const Pe32RelocationDirectory directory = ReadPe32Headers(pe32, source, image);
  image.relocations = ReadBaseRelocations(pe32, image, directory, source);
  image.bytes.assign(pe32.begin(), pe32.end());
  if (image.fromFirmwareFile) image.firmwareFile.assign(file.begin(), file.end());
  image.fileSha256 = Sha256Hex(file);
  return image;
}

Pe32Image ReadPe32ImageFile(const std::string& path) {
  const std::string bytes = ReadInputFile(path, "module image", MaxPe32ImageSize, "the 64 MiB the loader reads");
  return ReadPe32Image({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, path);
}

void PlacePe32Image(const Pe32Image& image, std::span<uint8_t> memory) {
  PlacePe32ImageAt(image, memory, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(memory.data())));
}

void PlacePe32ImageAt(const Pe32Image& image, std::span<uint8_t> memory, uint32_t base) {
  std::fill(memory.begin(), memory.end(), uint8_t{0});
  std::memcpy(memory.data(), image.bytes.data(), image.sizeOfHeaders);
  for (const Pe32Section& section : image.sections)
    if (section.fileSize != 0)
      std::memcpy(memory.data() + section.virtualAddress, image.bytes.data() + section.fileOffset, section.fileSize);
  // Modulo 2^32 either way: an image moved below its preferred base gets the same fields as one
  // moved above it by the complement.
  const uint32_t difference = base - image.preferredBase;
  for (const Pe32Relocation& relocation : image.relocations) {
    uint8_t* field = memory.data() + relocation.offset;
    uint32_t value = pe32::Read32(field);
    value += difference;
    std::memcpy(field, &value, sizeof(value));
  }
}

}  // namespace platform
