// The LPC bridge's I/O decode registers as software sees them: the fields the decode set-up
// programs, their writable bits, and the values earlier firmware may have left in them. The
// bridge at 0:31:0 and its mirror behind port 0x88 of the sideband fabric hold one copy each.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// I/O decode ranges: COMA in bits 0-2, COMB in bits 4-6, LPT in bits 8-9, FDD in bit 12.
inline constexpr uint16_t LpcIoDecodeWritable = 0x1377;
// Decode enables: COMA, COMB, LPT, FDD in bits 0-3; 0x200-0x207 and 0x208-0x20F game ports in
// bits 8-9; KBC 0x60/0x64 in bit 10; 0x62/0x66 in bit 11; Super I/O configuration 0x2E/0x2F in
// bit 12 and 0x4E/0x4F in bit 13.
inline constexpr uint16_t LpcDecodeEnablesWritable = 0x3F0F;
// Generic decode range: enable in bit 0, base address bits 15:2 in bits 2-15, address mask bits
// 7:2 in bits 18-23 (a range is at most 256 bytes).
inline constexpr uint32_t LpcGenericRangeWritable = 0x00FCFFFD;
inline constexpr unsigned LpcGenericRangeCount = 4;

struct LpcDecodeValues {
  uint16_t ioDecode = 0;
  uint16_t decodeEnables = 0;
  std::array<uint32_t, LpcGenericRangeCount> genericRanges{};
  bool operator==(const LpcDecodeValues&) const = default;
};

}  // namespace platform
