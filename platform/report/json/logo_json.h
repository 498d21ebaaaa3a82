// The logo for machines: the report's key "logo", null without SaGraphicsBlock, else
// {"found", "logo", "logoSize", "graphicsData", "width", "height", "blt", "bltSize", "conversion"};
// addresses as 0x-hex strings, sizes and dimensions as numbers, the conversion by its key
// (logo_report.h). The pixels are not part of it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/report/model/logo_report.h"

namespace platform {

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo);

}  // namespace platform
