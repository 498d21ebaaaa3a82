// lpc-decodes: every I/O range the LPC bridge forwards to the LPC bus should have a device of the
// board behind it; a decode left open with nothing behind it hands those cycles to whatever sits on
// the bus. The devices the board describes there are the Super I/O's logical devices of
// "NV_SIO0_LD0" to "NV_SIO0_LD2". The serial decodes (0x3F8, 0x3E8 and the generic range that holds
// 0x2F8 and 0x2E8) are opened together for any serial port, so that either port may take any of
// the four bases; they count as backed while one serial port is enabled. The parallel decode needs
// the parallel port; any other generic range or decode enable has no device the board describes.
#include <fmt/format.h>

#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"

namespace platform {

namespace {

constexpr uint32_t SerialEnables = 0x3;
constexpr uint32_t ParallelEnable = 0x4;
constexpr uint32_t RangeEnable = 1;
constexpr uint32_t SerialWindowBase = 0x200;
constexpr uint32_t SerialWindowEnd = 0x300;

bool DeviceEnabled(const SecurityObservations& observations, const char* name) {
  return VariableByte(observations, name, 0).value_or(0) != 0;
}

// The range's first port and one past its last: base bits 2-15, mask bits 7-2 at 18-23.
std::pair<uint32_t, uint32_t> GenericRangeSpan(uint32_t value) {
  const uint32_t mask = ((value >> 16) & 0xFC) | 0x3;
  const uint32_t base = value & 0xFFFC & ~mask;
  return {base, base + mask + 1};
}

}  // namespace

SecurityItemReport EvaluateLpcDecodes(const BootReport& report, const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("lpc-decodes", "LPC decodes opened only for devices the board has");
  const bool serial = DeviceEnabled(observations, "NV_SIO0_LD0") || DeviceEnabled(observations, "NV_SIO0_LD1");
  const bool parallel = DeviceEnabled(observations, "NV_SIO0_LD2");
  for (const char* name : {"NV_SIO0_LD0", "NV_SIO0_LD1", "NV_SIO0_LD2"}) {
    const auto enabled = VariableByte(observations, name, 0);
    const auto choice = VariableByte(observations, name, 1);
    item.deciding.push_back({fmt::format("{}[0..1]", name),
                             enabled ? fmt::format("enabled {}, resource {}", *enabled, choice.value_or(0)) : std::string("(not stored)")});
  }
  if (!report.lpc.decodeEnables.pci) {
    SetVerdict(item, false, "no LPC bridge on the board: nothing is decoded to the LPC bus");
    return item;
  }
  std::vector<std::string> unbacked;
  const uint32_t enables = *report.lpc.decodeEnables.pci;
  item.deciding.push_back({"0:31:0 reg 0x82 (decode enables)", LpcRegisterHex(enables, 2)});
  item.deciding.push_back({"0:31:0 reg 0x80 (I/O decode ranges)", LpcRegisterHex(report.lpc.ioDecode.pci.value_or(0), 2)});
  if ((enables & SerialEnables) != 0 && !serial) unbacked.push_back("a serial decode with no serial port enabled");
  if ((enables & ParallelEnable) != 0 && !parallel) unbacked.push_back("the parallel decode with no parallel port enabled");
  if ((enables & ~(SerialEnables | ParallelEnable)) != 0)
    unbacked.push_back(fmt::format("decode enables 0x{:04X}, which no device the board describes needs",
                                   enables & ~(SerialEnables | ParallelEnable)));
  for (size_t i = 0; i < report.lpc.genericRanges.size(); ++i) {
    const auto value = report.lpc.genericRanges[i].pci;
    if (!value || (*value & RangeEnable) == 0) continue;
    const auto [first, end] = GenericRangeSpan(*value);
    item.deciding.push_back({fmt::format("0:31:0 reg 0x{:X} (generic range {})", 0x84 + 4 * i, i),
                             fmt::format("{} (ports 0x{:X}-0x{:X})", LpcRegisterHex(*value, 4), first, end - 1)});
    const bool serialWindow = first >= SerialWindowBase && end <= SerialWindowEnd;
    if (!(serialWindow && serial)) unbacked.push_back(fmt::format("generic range {} (0x{:X}-0x{:X})", i, first, end - 1));
  }
  for (unsigned i = 0; i < LpcReportedRegisters; ++i) {
    const LpcRegisterReport& reg = LpcRegisterAt(report.lpc, i);
    if (reg.pci && reg.mirror && *reg.pci != *reg.mirror)
      item.deciding.push_back({fmt::format("{} copy behind port 0x88", LpcRegisterNameAt(i).label),
                               fmt::format("{} (the bridge holds {})", LpcRegisterHex(*reg.mirror, LpcRegisterNameAt(i).bytes),
                                           LpcRegisterHex(*reg.pci, LpcRegisterNameAt(i).bytes))});
  }
  SetVerdict(item, !unbacked.empty(),
          unbacked.empty() ? std::string("every open decode has a Super I/O device of the board behind it")
                           : fmt::format("open with no device behind it: {}", unbacked.front()));
  return item;
}

}  // namespace platform
