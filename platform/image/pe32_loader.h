// A module image as firmware carries it: a PE32 image of this module, or the firmware file (FFS)
// that holds one as its PE32 section. Reading checks everything a PEI core's loader relies on
// before a byte of it is placed; placing lays the sections out at an address the caller chose and
// applies the base relocations for that address.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The most the loader places: 64 MiB of SizeOfImage, and of a file that holds an image. The
// module's image is about 170 KiB and a whole flash part is 16 MiB, so no image a firmware build
// makes comes near it; it keeps a damaged size field from asking for gigabytes.
inline constexpr uint32_t MaxPe32ImageSize = 64u << 20;

struct Pe32Section {
  std::string name;              // ".text", ".rdata"; at most 8 characters
  uint32_t virtualAddress = 0;   // relative to the image base
  uint32_t virtualSize = 0;      // bytes in memory (the raw size where the header gives 0)
  uint32_t fileOffset = 0;       // in the image's bytes; of no meaning when fileSize is 0
  uint32_t fileSize = 0;         // bytes taken from the file; the rest up to virtualSize is zero
  uint32_t characteristics = 0;  // the section header's flags
  bool Executable() const { return (characteristics & 0x20000000u) != 0; }
  bool Writable() const { return (characteristics & 0x80000000u) != 0; }
};

struct Pe32Relocation {
  uint32_t offset = 0;  // relative to the image base, of the 32-bit field to adjust
};

// The image as read and checked. Holds a copy of the PE32 bytes (taken out of the FFS file when the
// file was one), so that it outlives the buffer it was read from.
struct Pe32Image {
  std::string fileName;               // as the user named it: what messages and the report show
  std::string fileSha256;             // lowercase hexadecimal, of the whole file as given
  bool fromFirmwareFile = false;      // the file was an FFS file holding the image
  std::vector<uint8_t> firmwareFile;  // that file whole, as given (empty for a bare image)
  std::vector<uint8_t> bytes;         // the PE32 image itself
  uint32_t preferredBase = 0;         // the optional header's ImageBase
  uint32_t sizeOfImage = 0;
  uint32_t sizeOfHeaders = 0;
  uint32_t sectionAlignment = 0;
  uint32_t entryPoint = 0;            // relative to the image base
  std::vector<Pe32Section> sections;
  std::vector<Pe32Relocation> relocations;
};

// Checks `file` (machine i386, PE32 optional header, sections inside the file and the image, none
// writable and none overlapping another, relocations inside the image and of no type but HIGHLOW
// and ABSOLUTE, sizes within MaxPe32ImageSize, an entry point inside an executable section).
// A file that starts with "MZ" (or "VZ", a TE image, refused) is an image, unless it also starts
// with a valid file header and no PE signature follows its DOS header; any other is read as a
// PEIM file (pe32_loader_firmware_file.h) and its PE32 section checked so. Anything wrong is an InputError
// naming `fileName` and what is wrong; docs/module-image.md lists every refusal.
Pe32Image ReadPe32Image(std::span<const uint8_t> file, std::string_view fileName);

// Reads the file at `path` and checks it as ReadPe32Image does; a file that cannot be read is an
// InputError naming it.
Pe32Image ReadPe32ImageFile(const std::string& path);

// Lays the image out in `memory` (at least image.sizeOfImage bytes, placed at the address
// `memory.data()` has in this process) and applies every base relocation for that address. Throws nothing: the
// image was checked when it was read.
void PlacePe32Image(const Pe32Image& image, std::span<uint8_t> memory);

// The same for an image that is to run at `base` (a flash address, say) while its bytes are
// written into `memory`: headers, then each section's bytes from the file and zeros up to its
// virtual size, every other byte zero, and each relocated field moved by base - preferredBase.
void PlacePe32ImageAt(const Pe32Image& image, std::span<uint8_t> memory, uint32_t base);

}  // namespace platform
