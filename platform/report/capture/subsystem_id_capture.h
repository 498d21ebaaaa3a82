// The subsystem IDs a boot programmed, read from the PCI functions at the end of the boot. The
// register is found here, apart from the module, by the PCI rules: a PCI-to-PCI bridge keeps it
// behind its subsystem capability (0x0D) when it has one past the header, any other function at
// 0x2C; a capability list is followed at most 48 entries, as many as the space can hold.
#pragma once

#include <vector>

#include "platform/report/model/subsystem_id_report.h"

namespace platform {

class Machine;

// In bus, device and function order.
std::vector<SubsystemIdReport> CaptureSubsystemIds(const Machine& machine);

}  // namespace platform
