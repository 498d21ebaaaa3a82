// The boot report as one self-contained HTML page: the same report data as the text and the JSON,
// laid out for a browser and for print.
#pragma once

#include <string>

#include "platform/report/model/boot_report.h"

namespace platform {

std::string ReportToHtml(const BootReport& report);

}  // namespace platform
