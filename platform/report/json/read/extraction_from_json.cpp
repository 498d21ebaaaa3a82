#include "platform/report/json/read/section_from_json.h"

namespace platform {

std::optional<ExtractionReport> ExtractionFromJson(const JsonField& extraction) {
  if (extraction.IsNull()) return std::nullopt;
  ExtractionReport report;
  report.count = extraction["count"].Number<uint32_t>();
  for (const JsonField& handler : extraction["handlers"].Items()) {
    const std::optional<JsonField> name = handler.Optional("name");
    report.handlers.push_back({handler["guid"].Guid(), name ? name->String() : std::string(), handler["decode"].String(),
                               handler["getInfo"].String()});
  }
  report.lzmaAnnounced = extraction["lzmaAnnounced"].Bool();
  return report;
}

}  // namespace platform
