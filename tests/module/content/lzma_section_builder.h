// Test data for LZMA sections and GUID-defined sections around a payload, in either header form,
// laid out here byte by byte from the field offsets. Payloads come from the board's encoder
// (platform/board/lzma_payload.h), which is liblzma's, outside the module.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "module/pi/guids.h"

namespace lzma_test {

inline void PutLe(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bytes that compress, but not to nothing: words drawn from a small vocabulary.
inline std::vector<uint8_t> SampleData(size_t size, uint32_t seed = 1) {
  static constexpr const char* Words[] = {"policy ", "block ", "pad ", "GPIO ", "lock\n", "HOB ", "0x", "Setup ",
                                          "MTRR ", "cache ", "root port ", "verb "};
  std::vector<uint8_t> data;
  data.reserve(size);
  uint32_t state = seed;
  while (data.size() < size) {
    state = state * 1103515245u + 12345u;
    const char* word = Words[(state >> 16) % 12];
    for (const char* c = word; *c != '\0' && data.size() < size; ++c) data.push_back(static_cast<uint8_t>(*c));
    if ((state >> 8) % 7 == 0 && data.size() < size) data.push_back(static_cast<uint8_t>(state >> 24));
  }
  return data;
}

// A GUID-defined section around the payload, in the normal or the large header form, 4-byte
// aligned in its vector (sections are).
inline std::vector<uint8_t> MakeSection(const std::vector<uint8_t>& payload, bool large = false,
                                        const EFI_GUID& guid = LzmaSectionGuid, uint16_t attributes = 0x0001) {
  const size_t header = large ? sizeof(EFI_GUID_DEFINED_SECTION2) : sizeof(EFI_GUID_DEFINED_SECTION);
  std::vector<uint8_t> section(header + payload.size());
  const uint64_t size = section.size();
  if (large) {
    PutLe(section, 0, 0xFFFFFF, 3);
    PutLe(section, 4, size, 4);
    std::memcpy(section.data() + 8, &guid, 16);
    PutLe(section, 0x18, header, 2);
    PutLe(section, 0x1A, attributes, 2);
  } else {
    PutLe(section, 0, size, 3);
    std::memcpy(section.data() + 4, &guid, 16);
    PutLe(section, 0x14, header, 2);
    PutLe(section, 0x16, attributes, 2);
  }
  section[3] = EFI_SECTION_GUID_DEFINED;
  std::memcpy(section.data() + header, payload.data(), payload.size());
  return section;
}

}  // namespace lzma_test
