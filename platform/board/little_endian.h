// Writing the little-endian fields of the images a board builds (sections, payload headers,
// microcode updates, BMP files, data tables) into bytes already sized to hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline void PutLittleEndian(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace platform
