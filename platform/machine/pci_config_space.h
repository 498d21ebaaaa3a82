// The configuration space of PCI segment 0: which function answers at which bus:device:function.
// Both access paths (PciEcamWindow and PciLegacyPorts) route through here. An empty slot, or a
// hidden function, reads all ones and drops writes, as the root complex does with an unsupported
// request; that is how software detects absence, so it is not a guest error.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/machine/access_width.h"
#include "platform/machine/guest_error_log.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class PciConfigSpace {
 public:
  explicit PciConfigSpace(GuestErrorLog& errors) : errors_(errors) {}

  // A later attach at the same location replaces the earlier function.
  void Attach(PciLocation location, PciFunction& function);
  void Detach(PciLocation location);
  PciFunction* Find(PciLocation location) const;
  // Every attached function by location, hidden ones included; for reports.
  const std::map<PciLocation, PciFunction*>& Functions() const { return functions_; }

  uint32_t Read(PciLocation location, uint16_t offset, AccessWidth width);
  void Write(PciLocation location, uint16_t offset, AccessWidth width, uint32_t value);

 private:
  PciFunction* Answering(PciLocation location) const;

  // Every configuration access looks its function up, so the lookup is an index: one table of
  // the 256 device:function slots for each bus that has a function at all.
  using BusSlots = std::array<PciFunction*, 32 * 8>;
  static size_t SlotOf(PciLocation location) { return size_t{location.device.value} << 3 | location.function.value; }

  GuestErrorLog& errors_;
  std::map<PciLocation, PciFunction*> functions_;
  std::array<std::unique_ptr<BusSlots>, 256> buses_;
};

}  // namespace platform
