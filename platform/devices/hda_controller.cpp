#include "platform/devices/hda_controller.h"

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// A multimedia device of the HD Audio subclass (class 04 03 00), one function of device 31.
constexpr PciHeaderIdentity HdaIdentity = {HdaController::VendorId, HdaController::DeviceId, 0x04030000,
                                           PciHeaderMultiFunction, 0x0010};

constexpr auto HdaConfigRegisters = StandardHeader(HdaIdentity);

}  // namespace

HdaController::HdaController(Machine& machine)
    : machine_(machine), function_("HDA controller 0:31:3", HdaConfigRegisters) {
  machine_.Pci().Attach(Location, function_);
}

HdaController::~HdaController() {
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
