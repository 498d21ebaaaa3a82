// The crash-log part of a boot report, taken from the module's HOBs and the pages they point at
// after the end of PEI.
#pragma once

#include <vector>

#include "platform/report/model/boot_report.h"

namespace platform {

class MemoryArena;

CrashLogReport CaptureCrashLogReport(const MemoryArena& memory, const std::vector<HobReport>& moduleHobs);

}  // namespace platform
