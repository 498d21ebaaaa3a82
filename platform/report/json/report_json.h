// The boot report for machines.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/report/model/boot_report.h"

namespace platform {

// The report as `peisim boot --format json` prints it, without the closing newline: written as a
// stream, byte for byte what nlohmann's dump(2) gives the tree of the same report.
std::string ReportToJsonText(const BootReport& report);
// The same report as a tree, for callers that look into it.
nlohmann::ordered_json ReportToJson(const BootReport& report);

}  // namespace platform
