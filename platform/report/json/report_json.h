// The boot report for machines.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/boot_report.h"

namespace platform {

nlohmann::ordered_json ReportToJson(const BootReport& report);

}  // namespace platform
