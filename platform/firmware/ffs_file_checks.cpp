#include "platform/firmware/ffs_file_checks.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

namespace platform {

namespace {

// Four bytes at a time: the low byte of a word plus its three shifts is the sum of its bytes modulo
// 256, and carries out of the low byte never reach back into it.
uint32_t SumByWords(const uint8_t* bytes, size_t size) {
  uint32_t sum = 0;
  size_t at = 0;
  for (; at + 4 <= size; at += 4) {
    uint32_t word;
    std::memcpy(&word, bytes + at, sizeof(word));
    sum += word + (word >> 8) + (word >> 16) + (word >> 24);
  }
  for (; at < size; ++at) sum += bytes[at];
  return sum;
}

// Sixteen bytes at a time where the processor has SSE2 (the build targets i686, which need not):
// PSADBW against zero adds each half of a load into a 64-bit lane of its own, which nothing a
// 32-bit host can hold comes near overflowing.
__attribute__((target("sse2"))) uint32_t SumBySixteens(const uint8_t* bytes, size_t size) {
  __m128i lanes = _mm_setzero_si128();
  size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    const __m128i load = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    lanes = _mm_add_epi64(lanes, _mm_sad_epu8(load, _mm_setzero_si128()));
  }
  const auto low = static_cast<uint32_t>(_mm_cvtsi128_si32(lanes));
  const auto high = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(lanes, 8)));
  return low + high + SumByWords(bytes + at, size - at);
}

}  // namespace

// A search sums the whole of the file it finds, up to hundreds of KiB.
uint8_t FfsSum8(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(__builtin_cpu_supports("sse2") ? SumBySixteens(bytes.data(), bytes.size())
                                                             : SumByWords(bytes.data(), bytes.size()));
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
