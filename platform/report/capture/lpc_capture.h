// The LPC decodes at the end of PEI, read from the bridge at 0:31:0 and from its copy behind port
// 0x88, each side left empty when the board lacks it.
#pragma once

#include "platform/report/model/lpc_report.h"

namespace platform {

struct Chipset;

LpcDecodeReport CaptureLpcDecodes(const Chipset& chipset);

}  // namespace platform
