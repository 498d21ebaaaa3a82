/*
 * Copies the decode registers of the bridge and of its mirror into the two sides of one report,
 * leaving the side of an absent device empty.
 */
#include "platform/report/capture/lpc_capture.h"

#include "platform/devices/chipset.h"

namespace platform {

LpcDecodeReport CaptureLpcDecodes(const Chipset& chipset) {
  LpcDecodeReport report;
  // The member pointer picks the side, so both devices fill the same registers in the same order.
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
