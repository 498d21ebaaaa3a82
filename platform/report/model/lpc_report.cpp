/*
 * Maps a report index to an LPC register's names, width and values: 0 and 1 are the 16-bit
 * registers, and from 2 on come the 32-bit generic ranges.
 */
#include "platform/report/model/lpc_report.h"

#include <fmt/format.h>

namespace platform {

LpcRegisterName LpcRegisterNameAt(unsigned index) {
  if (index == 0) return {"ioDecode", "I/O decode ranges", 2};
  if (index == 1) return {"decodeEnables", "decode enables", 2};
  return {fmt::format("genericRanges[{}]", index - 2), fmt::format("generic range {}", index - 2), 4};
}

const LpcRegisterReport& LpcRegisterAt(const LpcDecodeReport& report, unsigned index) {
  if (index == 0) return report.ioDecode;
  if (index == 1) return report.decodeEnables;
  // Index 5 reaches the last range, 3; at() throws std::out_of_range for anything higher.
  return report.genericRanges.at(index - 2);
}

std::string LpcRegisterHex(uint32_t value, unsigned bytes) {
  return bytes == 2 ? fmt::format("0x{:04X}", value) : fmt::format("0x{:08X}", value);
}

}  // namespace platform
