/*
 * Routes configuration cycles to the function attached at a location. Attachments are held twice,
 * in an ordered map for listing and in per-bus slot tables for fast lookup, so Attach and Detach
 * must update both. Read and Write go through Answering, which filters out hidden functions, while
 * Find still returns them.
 */
#include "platform/machine/pci_config_space.h"

namespace platform {

// Only a pointer is kept, so the function must stay alive while attached. A bus gets its table on
// its first attach and keeps it after Detach.
void PciConfigSpace::Attach(PciLocation location, PciFunction& function) {
  function.SetErrorLog(&errors_);
  functions_.insert_or_assign(location, &function);
  std::unique_ptr<BusSlots>& bus = buses_[location.bus.value];
  if (bus == nullptr) bus = std::make_unique<BusSlots>();
  (*bus)[SlotOf(location)] = &function;
}

void PciConfigSpace::Detach(PciLocation location) {
  functions_.erase(location);
  if (const std::unique_ptr<BusSlots>& bus = buses_[location.bus.value]) (*bus)[SlotOf(location)] = nullptr;
}

PciFunction* PciConfigSpace::Find(PciLocation location) const {
  const std::unique_ptr<BusSlots>& bus = buses_[location.bus.value];
  return bus == nullptr ? nullptr : (*bus)[SlotOf(location)];
}

PciFunction* PciConfigSpace::Answering(PciLocation location) const {
  PciFunction* function = Find(location);
  return function != nullptr && function->Visibility() == PciVisibility::Visible ? function : nullptr;
}

uint32_t PciConfigSpace::Read(PciLocation location, uint16_t offset, AccessWidth width) {
  PciFunction* function = Answering(location);
  if (function == nullptr) return static_cast<uint32_t>(AllOnes(width));
  return function->ConfigRead(offset, width);
}

void PciConfigSpace::Write(PciLocation location, uint16_t offset, AccessWidth width, uint32_t value) {
  if (PciFunction* function = Answering(location)) function->ConfigWrite(offset, width, value);
}

}  // namespace platform
