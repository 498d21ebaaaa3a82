/*
 * Presents the ME's configuration header plus one status dword that software can read but not
 * change. The constructor places the board's status value before the function goes on the bus.
 */
#include "platform/devices/management_engine.h"

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

constexpr PciHeaderIdentity MeIdentity = {ManagementEngine::VendorId, 0x319A, 0x07800000, PciHeaderMultiFunction,
                                          0x0010};

constexpr PciRegister MeOwnRegisters[] = {
    {ManagementEngine::StatusOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "FWSTS_6C"},
};

constexpr auto MeConfigRegisters = WithStandardHeader(MeIdentity, MeOwnRegisters);

}  // namespace

ManagementEngine::ManagementEngine(Machine& machine, uint32_t status)
    : machine_(machine), function_("ME interface 0:22:0", MeConfigRegisters) {
  function_.SetResetValue(StatusOffset, status);
  machine_.Pci().Attach(Location, function_);
}

ManagementEngine::~ManagementEngine() {
  // The slot is released only while it still holds this function, so a successor there is not
  // removed.
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
