// The PCI Express root ports as a boot leaves them: per port whether the board has it, where it
// answers and what its link does, the check flag of its PchRootPortBlock entry at the end of the
// boot, and every link check the port saw, read from the port's own record (each span in which
// bus numbers were lent to it): the step at which the device behind it first answered a vendor-ID
// read, and the virtual time from lending the bus numbers to taking them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/devices/pcie_root_port.h"

namespace platform {

enum class RootPortFinding : uint8_t {
  AtOnce,              // before any retrain
  AfterRetrain,        // after a plain retrain
  AfterSpeedChange,    // after the target speed was lowered
  AfterSecondRetrain,  // after the retrain that follows the speed change
  Never,
};

// "at once", "after retrain", "after speed change", "after second retrain", "never".
std::string_view RootPortFindingName(RootPortFinding finding);

struct RootPortCheckReport {
  uint8_t bus = 0;  // the secondary bus lent to the port
  RootPortFinding found = RootPortFinding::Never;
  uint64_t costUs = 0;
  bool returned = true;  // false: the boot ended with the bus numbers still lent
  bool operator==(const RootPortCheckReport&) const = default;
};

// The device behind the port as the board describes it, and whether the module saw it: the link
// check reads its vendor ID to tell whether it answers; no step of the module reads more of it.
struct RootPortEndpointReport {
  uint16_t vendorId = 0;
  uint16_t deviceId = 0;
  std::vector<PcieCapabilityEntry> capabilities;  // in link order
  uint8_t lastNext = 0;                           // the last entry's next pointer
  bool vendorIdRead = false;                      // the link check saw the device answer
  bool operator==(const RootPortEndpointReport&) const = default;
};

struct RootPortReport {
  unsigned port = 0;
  bool present = false;
  uint8_t function = 0;
  RootPortLink link = RootPortLink::Never;  // Never for a port the board lacks
  std::optional<uint8_t> flag;  // none without PchRootPortBlock (or an entry it cuts short)
  std::vector<RootPortCheckReport> checks;
  std::optional<RootPortEndpointReport> endpoint;  // none for a port the board lacks
  bool operator==(const RootPortReport&) const = default;
};

}  // namespace platform
