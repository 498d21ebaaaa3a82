// The extraction part for machines: the report's key "extraction", null without a registry, else
// {"count", "handlers" [{"guid", "name", "decode", "getInfo"}], "lzmaAnnounced"}.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/report/model/extraction_report.h"

namespace platform {

nlohmann::ordered_json ExtractionToJson(const std::optional<ExtractionReport>& extraction);

}  // namespace platform
