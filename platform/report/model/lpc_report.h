// The LPC decodes a boot leaves behind: each decode register of the bridge at 0:31:0 beside its
// copy behind port 0x88, as the hardware holds them at the end of PEI. The two are reported apart
// because the hardware keeps them apart: a copy that disagrees with the bridge decodes
// differently for the processor, which is a fault a report must show.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct LpcRegisterReport {
  std::optional<uint32_t> pci;     // none when the bridge is not on the board
  std::optional<uint32_t> mirror;  // none when the sideband fabric is not (no P2SB)
  bool operator==(const LpcRegisterReport&) const = default;
};

struct LpcDecodeReport {
  LpcRegisterReport ioDecode;
  LpcRegisterReport decodeEnables;
  std::array<LpcRegisterReport, 4> genericRanges;
  bool operator==(const LpcDecodeReport&) const = default;
};

// Each register once, in report order, with the names the JSON and the text give it.
struct LpcRegisterName {
  std::string key;    // "ioDecode", "decodeEnables", "genericRanges[0]", ...
  std::string label;  // "I/O decode ranges", "generic range 0", ...
  unsigned bytes;     // 2 or 4
};
inline constexpr unsigned LpcReportedRegisters = 6;
LpcRegisterName LpcRegisterNameAt(unsigned index);
const LpcRegisterReport& LpcRegisterAt(const LpcDecodeReport& report, unsigned index);

// "0x0070", "0x00FC0201": a register value at its width.
std::string LpcRegisterHex(uint32_t value, unsigned bytes);

}  // namespace platform
