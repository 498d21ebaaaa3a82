// The firmware file (FFS) that carries a module's PE32 image, read as the PEI core reads the file
// it dispatches: header checksum, size, state and data checksum by the same checks as the volume
// walk (platform/firmware/ffs_file_checks.h), then the first PE32 section, found by the same
// section search. The file is read as the board's flash holds it, erasing to ones: a finished
// file's state byte is 0xF8. Chosen: a large file (FFS_ATTRIB_LARGE_FILE) is refused, since a
// module's file keeps the 24-bit size, and so is a file whose size is not the file's length (a
// file copied out of a volume with the padding behind it, or cut short); the file's type must be
// a PEIM, the type a PEI core loads a module of.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "module/pi/firmware_volume.h"

namespace platform {

struct Pe32FirmwareFile {
  EFI_GUID name{};
  uint8_t type = 0;
  uint8_t attributes = 0;
  std::span<const uint8_t> data;  // the file's sections, after its 24-byte header
  std::span<const uint8_t> pe32;  // the data of its first PE32 section
};

// Refuses (an InputError naming `fileName`) a file that is no firmware file, is damaged, or holds
// no PE32 section.
Pe32FirmwareFile ReadPe32FirmwareFile(std::span<const uint8_t> file, std::string_view fileName);

}  // namespace platform
