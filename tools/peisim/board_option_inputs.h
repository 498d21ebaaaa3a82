// The inputs a report names (platform::ReportInputs), taken from this program and the command's
// board options.
#pragma once

#include <string>

#include "platform/report/model/report_inputs.h"
#include "tools/peisim/board_options.h"

namespace peisim {

// A boot of the default board changed by the options.
platform::ReportInputs BootReportInputs(const BoardOptions& options);
// The base side of a diff: the default board, changed by the --base scenario when one is given.
platform::ReportInputs BaseReportInputs(const std::string& base);
// The other side of a diff: the base board, then the options on top.
platform::ReportInputs ChangedReportInputs(const std::string& base, const BoardOptions& options);

}  // namespace peisim
