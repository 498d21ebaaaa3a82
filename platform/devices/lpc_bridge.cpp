#include "platform/devices/lpc_bridge.h"

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// An ISA bridge (class 06 01 00), function 0 of a multi-function device.
constexpr PciHeaderIdentity LpcIdentity = {LpcBridge::VendorId, LpcBridge::DefaultDeviceId, 0x06010000,
                                           PciHeaderMultiFunction, 0x0200, PciCommandIoSpace | PciCommandMemorySpace,
                                           PciCommandIoSpace | PciCommandMemorySpace | PciCommandBusMaster};

constexpr auto LpcConfigRegisters = StandardHeader(LpcIdentity);

}  // namespace

LpcBridge::LpcBridge(Machine& machine, uint16_t deviceId)
    : machine_(machine), function_("LPC bridge 0:31:0", LpcConfigRegisters) {
  function_.SetResetValue(PciDeviceIdOffset, deviceId);
  machine_.Pci().Attach(Location, function_);
}

LpcBridge::~LpcBridge() {
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
