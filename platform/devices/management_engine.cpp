#include "platform/devices/management_engine.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr PciRegister MeConfigRegisters[] = {
    {PciVendorIdOffset, AccessWidth::Word, ManagementEngine::VendorId, 0x0000, "VID"},
    {PciDeviceIdOffset, AccessWidth::Word, 0x319A, 0x0000, "DID"},
    {PciCommandOffset, AccessWidth::Word, 0x0000, 0x0006, "PCICMD"},
    {0x06, AccessWidth::Word, 0x0010, 0x0000, "PCISTS"},
    {0x08, AccessWidth::Dword, 0x07800000, 0x00000000, "RID_CC"},
    {0x0C, AccessWidth::Dword, 0x00800000, 0x00000000, "HTYPE"},
    {0x2C, AccessWidth::Dword, 0x00000000, 0x00000000, "SS"},
    {ManagementEngine::StatusOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "FWSTS_6C"},
};

}  // namespace

ManagementEngine::ManagementEngine(Machine& machine, uint32_t status)
    : machine_(machine), function_("ME interface 0:22:0", MeConfigRegisters) {
  function_.SetResetValue(StatusOffset, status);
  machine_.Pci().Attach(Location, function_);
}

ManagementEngine::~ManagementEngine() {
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
