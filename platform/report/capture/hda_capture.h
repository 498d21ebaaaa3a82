// The verb tables PchHdaBlock names, read from memory after the end of PEI. The capture reads a
// table only inside the PEI core's permanent memory, where the module's pool lies; an address
// elsewhere (a dynamic setting's table, a stray value) is reported unread.
#pragma once

#include "platform/report/model/hda_report.h"
#include "platform/report/model/policy_report.h"

namespace platform {

class MemoryArena;

HdaReport CaptureHda(const PolicyReport& policy, const MemoryArena& memory);

}  // namespace platform
