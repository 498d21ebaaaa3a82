// A saved JSON boot report (peisim boot --format json) read back into the model, inputs included.
// A report of another layout version ("schema") is refused; keys of the top level that no section
// reads are skipped.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/report/model/boot_report.h"

namespace platform {

// Refuses a value that its printer would not have written, naming its JSON path (InputError).
BootReport ReportFromJson(const nlohmann::ordered_json& json);

// The report in this file; a refusal names the file, and the JSON path where one is wrong.
BootReport ReadReportFile(const std::string& path);

}  // namespace platform
