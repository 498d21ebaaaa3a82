/*
 * Words one subsystem register, vendor ID (the low half) first: value 0x72708086 prints as
 * 0x8086:0x7270.
 */
#include "platform/report/model/subsystem_id_report.h"

#include <fmt/format.h>

namespace platform {

std::string SubsystemIdText(const SubsystemIdReport& entry) {
  return fmt::format("{:#06x}:{:#06x} at {:#04x} (written {} time{})", entry.value & 0xFFFF, entry.value >> 16,
                     entry.offset, entry.writes, entry.writes == 1 ? "" : "s");
}

}  // namespace platform
