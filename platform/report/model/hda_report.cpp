/*
 * Flattens an HdaReport into text lines, table by table, deriving the pin configurations from the
 * raw verbs through PinConfigsOf; a report whose block was not found gives no lines at all.
 */
#include "platform/report/model/hda_report.h"

#include <fmt/format.h>

#include "platform/report/model/hda_pin_config.h"

namespace platform {

std::vector<std::string> HdaComparisonLines(const HdaReport& report) {
  std::vector<std::string> lines;
  if (!report.blockFound) return lines;
  lines.push_back(fmt::format("{} verb table(s)", report.tableCount));
  for (size_t i = 0; i < report.tables.size(); ++i) {
    const VerbTableReport& table = report.tables[i];
    if (!table.read) {
      lines.push_back(fmt::format("table {}: not in permanent memory", i));
      continue;
    }
    lines.push_back(fmt::format("table {}: codec {:04X}:{:04X} revision {:#04x} SDI {:#04x}, {} verbs", i,
                                table.vendorId, table.deviceId, table.revisionId, table.sdiNumber, table.verbs.size()));
    // The map's key carries the codec address above the node, so the mask leaves the node: key
    // 0x214 prints as pin 0x14.
    for (const auto& [node, value] : PinConfigsOf(table.verbs))
      lines.push_back(fmt::format("table {}: pin {:#04x} = {:#010x}", i, node & 0xFF, value));
    for (const uint32_t verb : table.verbs) lines.push_back(fmt::format("table {}: verb {:#010x}", i, verb));
  }
  return lines;
}

}  // namespace platform
