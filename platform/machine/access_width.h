// Width of one bus access. A distinct type so that a byte count is never mistaken for a bit count
// or for a value at a call site that takes several integers.
#pragma once

#include <cstdint>

namespace platform {

enum class AccessWidth : uint8_t { Byte = 1, Word = 2, Dword = 4, Qword = 8 };

constexpr unsigned Bytes(AccessWidth width) { return static_cast<unsigned>(width); }

// All ones of the access width: what a bus returns when nothing claims the cycle.
constexpr uint64_t AllOnes(AccessWidth width) {
  return width == AccessWidth::Qword ? ~uint64_t{0} : (uint64_t{1} << (8 * Bytes(width))) - 1;
}

constexpr bool IsNaturallyAligned(uint64_t address, AccessWidth width) { return (address & (Bytes(width) - 1)) == 0; }

}  // namespace platform
