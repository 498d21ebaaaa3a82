// The checks a reader makes of one firmware file's header, by the PI rules: the header sums to
// zero with State and the file checksum left out; the data sums to zero with the file checksum
// when FFS_ATTRIB_CHECKSUM is set, and the file checksum is FFS_FIXED_CHECKSUM when it is not; the
// state is the last step of writing the file that reached flash (its highest bit, read through the
// erase polarity). The volume walk and the module image loader both read files by these.
#pragma once

#include <cstdint>
#include <span>

#include "module/pi/firmware_volume.h"

namespace platform {

// The sum of the bytes modulo 256.
uint8_t FfsSum8(std::span<const uint8_t> bytes);

// `header` is the whole file header (24 bytes, or 32 for a large file).
bool FfsHeaderChecksumValid(std::span<const uint8_t> header);

bool FfsDataChecksumValid(const EFI_FFS_FILE_HEADER& header, std::span<const uint8_t> data);

// The state's highest step (EFI_FILE_DATA_VALID for a finished file), 0 for none; on flash that
// erases to ones each step clears its bit.
uint8_t FfsStateStep(uint8_t state, bool erasePolarity);

}  // namespace platform
