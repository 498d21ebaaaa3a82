#include "platform/report/json/read/section_from_json.h"

namespace platform {

// "found" follows from the logo address. The pixels themselves are not in a saved report: their
// digest stands in for them.
std::optional<LogoReport> LogoFromJson(const JsonField& logo) {
  if (logo.IsNull()) return std::nullopt;
  LogoReport report;
  report.logoData = logo["logo"].Number<uint32_t>();
  report.logoSize = logo["logoSize"].Number<uint32_t>();
  report.graphicsData = logo["graphicsData"].Number<uint32_t>();
  report.width = logo["width"].Number<uint32_t>();
  report.height = logo["height"].Number<uint32_t>();
  report.blt = logo["blt"].Number<uint32_t>();
  report.bltSize = logo["bltSize"].Number<uint32_t>();
  report.conversion = logo["conversion"].Named(LogoConversion::Inconsistent, LogoConversionKey);
  if (const std::optional<JsonField> digest = logo.Optional("pixelsSha256")) report.savedPixelDigest = digest->Bytes();
  return report;
}

}  // namespace platform
