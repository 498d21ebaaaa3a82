// The logo for machines: the report's key "logo", null without SaGraphicsBlock, else
// {"found", "logo", "logoSize", "graphicsData", "width", "height", "blt", "bltSize", "conversion",
// "pixelsSha256"};
// addresses as 0x-hex strings, sizes and dimensions as numbers, the conversion by its key
// (logo_report.h), "pixelsSha256" the SHA-256 of the BLT pixels in lower-case hex (null without
// them): enough for a comparison to tell whether the pixels differ, at a size a saved report can
// carry.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/report/model/logo_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteLogo(JsonWriter& out, const std::optional<LogoReport>& logo);

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo);

}  // namespace platform
