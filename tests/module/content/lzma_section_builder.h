// LZMA payloads and GUID-defined sections for the tests, made with liblzma's encoder outside the
// module: the .lzma header (properties, dictionary size, uncompressed size) and the raw stream.
#pragma once

#include <lzma.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "module/pi/guids.h"

namespace lzma_test {

struct LzmaProperties {
  uint32_t lc = 3;
  uint32_t lp = 0;
  uint32_t pb = 2;
  uint32_t dictionary = 1u << 20;
};

inline uint8_t PropertiesByte(const LzmaProperties& p) { return static_cast<uint8_t>(p.lc + 9 * (p.lp + 5 * p.pb)); }

inline void PutLe(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A .lzma payload whose header states the uncompressed size; the stream ends with an end marker.
inline std::vector<uint8_t> EncodePayload(const std::vector<uint8_t>& data, const LzmaProperties& p = {}) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  options.lc = p.lc;
  options.lp = p.lp;
  options.pb = p.pb;
  options.dict_size = p.dictionary;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<uint8_t> payload(13 + data.size() + data.size() / 2 + 1024);
  size_t position = 13;
  if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), payload.data(), &position, payload.size()) != LZMA_OK)
    throw std::runtime_error("liblzma refused to encode the test data");
  payload.resize(position);
  payload[0] = PropertiesByte(p);
  PutLe(payload, 1, p.dictionary, 4);
  PutLe(payload, 5, data.size(), 8);
  return payload;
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
