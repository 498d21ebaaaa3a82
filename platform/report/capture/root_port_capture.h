// The root ports at the end of the boot, read from the chipset's port models, their controllers
// and PchRootPortBlock in the post-memory table.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/report/model/policy_report.h"
#include "platform/report/model/root_port_report.h"

namespace platform {

struct Chipset;

// One entry per root port, in port order; endNs closes a check still open at the end of the boot.
// A port the board lacks gives the function its controller names for it (its index without one).
std::vector<RootPortReport> CaptureRootPorts(const Chipset& chipset, const PolicyReport& policy, uint64_t endNs);

}  // namespace platform
