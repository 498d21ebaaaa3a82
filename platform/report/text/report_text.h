// The boot report for people: grouped, named, statuses as text.
#pragma once

#include <string>

#include "platform/report/model/boot_report.h"

namespace platform {

std::string ReportToText(const BootReport& report);

}  // namespace platform
