/*
 * Explains LPC bridge registers as the I/O ports they open, beside the raw values of the bridge
 * and of its copy. LpcToText walks the registers by index and takes label, width and values for
 * that index; LpcRegisterMeaning picks the decoder by the same index. The order of the registers
 * in the report model and the decoder choice here must therefore stay in step.
 */
#include "platform/report/text/lpc_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"

namespace platform {

namespace {

// The position is the three-bit code in the register, so the order matters and eight entries cover
// every code.
constexpr uint16_t SerialBases[] = {0x3F8, 0x2F8, 0x220, 0x228, 0x238, 0x2E8, 0x338, 0x3E8};
// The LPT code has two bits but three bases; IoDecodeMeaning catches code 3 before it indexes past
// the end.
constexpr uint16_t ParallelBases[] = {0x378, 0x278, 0x3BC};

struct EnableName {
  uint16_t bit;
  const char* name;
};
constexpr EnableName EnableNames[] = {
    {1u << 0, "COMA"},      {1u << 1, "COMB"},        {1u << 2, "LPT"},       {1u << 3, "FDD"},
    {1u << 8, "0x200-0x207"}, {1u << 9, "0x208-0x20F"}, {1u << 10, "0x60/0x64"}, {1u << 11, "0x62/0x66"},
    {1u << 12, "0x2E/0x2F"}, {1u << 13, "0x4E/0x4F"},
};

std::string IoDecodeMeaning(uint32_t value) {
  // For 0x0010 the codes are COMA 0, COMB 1 and LPT 0: "COMA 0x3F8, COMB 0x2F8, LPT 0x378".
  const unsigned lpt = (value >> 8) & 3;
  return fmt::format("COMA 0x{:03X}, COMB 0x{:03X}, LPT {}", SerialBases[value & 7], SerialBases[(value >> 4) & 7],
                     lpt < 3 ? fmt::format("0x{:03X}", ParallelBases[lpt]) : std::string("(reserved)"));
}

std::string EnablesMeaning(uint32_t value) {
  std::string names;
  for (const EnableName& enable : EnableNames)
    if ((value & enable.bit) != 0) names += (names.empty() ? "" : " ") + std::string(enable.name);
  return names.empty() ? "none" : names;
}

std::string GenericRangeMeaning(uint32_t value) {
  if ((value & 1) == 0) return "closed";
  const uint32_t base = value & 0xFFFC;
  // Set mask bits are address bits the decode ignores, and the low two are set because a range is
  // at least four bytes. 0x000C0681 gives base 0x680 and mask 0xF, so "0x680-0x68F".
  const uint32_t mask = ((value >> 16) & 0xFC) | 3;
  return fmt::format("0x{:X}-0x{:X}", base & ~mask, base | mask);
}

std::string Side(const std::optional<uint32_t>& value, unsigned bytes) {
  return value ? LpcRegisterHex(*value, bytes) : std::string("not on the board");
}

}  // namespace

std::string LpcRegisterText(const LpcRegisterReport& reg, unsigned bytes) {
  return fmt::format("{} (copy {})", Side(reg.pci, bytes), Side(reg.mirror, bytes));
}

std::string LpcRegisterMeaning(unsigned index, const LpcRegisterReport& reg) {
  // Without either side nothing is decoded and the meaning stays empty.
  const std::optional<uint32_t> decoding = reg.pci ? reg.pci : reg.mirror;
  std::string meaning;
  if (decoding)
    meaning = index == 0 ? IoDecodeMeaning(*decoding) : index == 1 ? EnablesMeaning(*decoding) : GenericRangeMeaning(*decoding);
  if (reg.pci && reg.mirror && *reg.pci != *reg.mirror) meaning += " (the copy differs from the bridge)";
  return meaning;
}

std::string LpcToText(const LpcDecodeReport& report) {
  std::string out;
  Section(out, "LPC decodes (bridge 0:31:0, copy behind port 0x88)");
  for (unsigned i = 0; i < LpcReportedRegisters; ++i) {
    const LpcRegisterName name = LpcRegisterNameAt(i);
    const LpcRegisterReport& reg = LpcRegisterAt(report, i);
    Line(out, "  {:<18} {}  {}", name.label, LpcRegisterText(reg, name.bytes), LpcRegisterMeaning(i, reg));
  }
  return out;
}

}  // namespace platform
