#include "platform/firmware/ffs_file_checks.h"

#include <bit>
#include <cstring>

namespace platform {

// A search sums the whole of the file it finds, up to hundreds of KiB, so the bytes go four at a
// time: the low byte of a word plus its three shifts is the sum of its bytes modulo 256, and
// carries out of the low byte never reach back into it.
uint8_t FfsSum8(std::span<const uint8_t> bytes) {
  uint32_t sum = 0;
  size_t at = 0;
  for (; at + 4 <= bytes.size(); at += 4) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, sizeof(word));
    sum += word + (word >> 8) + (word >> 16) + (word >> 24);
  }
  for (; at < bytes.size(); ++at) sum += bytes[at];
  return static_cast<uint8_t>(sum);
}

bool FfsHeaderChecksumValid(std::span<const uint8_t> header) {
  EFI_FFS_FILE_HEADER fields;
  std::memcpy(&fields, header.data(), sizeof(fields));
  return static_cast<uint8_t>(FfsSum8(header) - fields.State - fields.IntegrityCheck.Checksum.File) == 0;
}

bool FfsDataChecksumValid(const EFI_FFS_FILE_HEADER& header, std::span<const uint8_t> data) {
  const uint8_t fileChecksum = header.IntegrityCheck.Checksum.File;
  return (header.Attributes & FFS_ATTRIB_CHECKSUM) != 0 ? static_cast<uint8_t>(FfsSum8(data) + fileChecksum) == 0
                                                        : fileChecksum == FFS_FIXED_CHECKSUM;
}

uint8_t FfsStateStep(uint8_t state, bool erasePolarity) {
  const auto bits = static_cast<uint8_t>((erasePolarity ? ~state : state) & 0x3F);
  return bits == 0 ? 0 : static_cast<uint8_t>(1u << (7 - std::countl_zero(bits)));
}

}  // namespace platform
