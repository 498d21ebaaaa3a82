// The records of a boot that a capacity cut short, read from the machine after the end of PEI.
#pragma once

#include <vector>

#include "platform/report/model/report_warnings.h"

namespace platform {

class Machine;
class FlashWindow;

// In a fixed order: the access log, the guest errors, the flash reads. flash may be null.
std::vector<ReportWarning> CaptureWarnings(const Machine& machine, const FlashWindow* flash);

}  // namespace platform
