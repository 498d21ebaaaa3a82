// The subsystem IDs for people: one line per function whose subsystem register the boot wrote,
// with the value as vendor:subsystem, the register's offset, the write count and the model's name.
#pragma once

#include <string>
#include <vector>

#include "platform/report/model/subsystem_id_report.h"

namespace platform {

std::string SubsystemIdsToText(const std::vector<SubsystemIdReport>& report);

}  // namespace platform
