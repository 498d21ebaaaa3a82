#include "platform/report/json/read/section_from_json.h"

#include <fmt/format.h>

namespace platform {
namespace {

LpcRegisterReport RegisterFromJson(const JsonField& reg, unsigned bytes) {
  const auto side = [bytes](const std::optional<JsonField>& value) -> std::optional<uint32_t> {
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(value->Unsigned(8 * bytes));
  };
  return {side(reg.Optional("pci")), side(reg.Optional("mirror"))};
}

}  // namespace

LpcDecodeReport LpcFromJson(const JsonField& lpc) {
  LpcDecodeReport report;
  report.ioDecode = RegisterFromJson(lpc["ioDecode"], 2);
  report.decodeEnables = RegisterFromJson(lpc["decodeEnables"], 2);
  const JsonField ranges = lpc["genericRanges"];
  const std::vector<JsonField> items = ranges.Items();
  if (items.size() != report.genericRanges.size())
    ranges.Refuse(fmt::format("expected {} generic ranges, got {}", report.genericRanges.size(), items.size()));
  for (size_t i = 0; i < items.size(); ++i) report.genericRanges[i] = RegisterFromJson(items[i], 4);
  return report;
}

}  // namespace platform
