#include "platform/report/model/lpc_report.h"

#include <fmt/format.h>

#include "platform/devices/chipset.h"

namespace platform {

LpcRegisterName LpcRegisterNameAt(unsigned index) {
  if (index == 0) return {"ioDecode", "I/O decode ranges", 2};
  if (index == 1) return {"decodeEnables", "decode enables", 2};
  return {fmt::format("genericRanges[{}]", index - 2), fmt::format("generic range {}", index - 2), 4};
}

const LpcRegisterReport& LpcRegisterAt(const LpcDecodeReport& report, unsigned index) {
  if (index == 0) return report.ioDecode;
  if (index == 1) return report.decodeEnables;
  return report.genericRanges.at(index - 2);
}

std::string LpcRegisterHex(uint32_t value, unsigned bytes) {
  return bytes == 2 ? fmt::format("0x{:04X}", value) : fmt::format("0x{:08X}", value);
}

LpcDecodeReport CaptureLpcDecodes(const Chipset& chipset) {
  LpcDecodeReport report;
  const auto place = [&report](const LpcDecodeValues& values, std::optional<uint32_t> LpcRegisterReport::*side) {
    report.ioDecode.*side = values.ioDecode;
    report.decodeEnables.*side = values.decodeEnables;
    for (unsigned i = 0; i < report.genericRanges.size(); ++i) report.genericRanges[i].*side = values.genericRanges[i];
  };
  if (chipset.lpc != nullptr) place(chipset.lpc->Decodes(), &LpcRegisterReport::pci);
  if (chipset.lpcMirror != nullptr) place(chipset.lpcMirror->Decodes(), &LpcRegisterReport::mirror);
  return report;
}

}  // namespace platform
