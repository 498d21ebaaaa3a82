#include "platform/devices/host_bridge.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr PciRegister HostBridgeConfigRegisters[] = {
    {PciVendorIdOffset, AccessWidth::Word, HostBridge::VendorId, 0x0000, "VID"},
    {PciDeviceIdOffset, AccessWidth::Word, HostBridge::DeviceId, 0x0000, "DID"},
    {PciCommandOffset, AccessWidth::Word, 0x0006, 0x0000, "PCICMD"},
    {0x06, AccessWidth::Word, 0x0090, 0x0000, "PCISTS"},
    {0x08, AccessWidth::Dword, 0x06000003, 0x00000000, "RID_CC"},
    {0x0C, AccessWidth::Dword, 0x00000000, 0x00000000, "HDR"},
    {0x2C, AccessWidth::Dword, 0x00000000, 0x00000000, "SVID_SID"},
    {HostBridge::ToludOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "TOLUD"},
};

}  // namespace

HostBridge::HostBridge(Machine& machine, uint32_t topOfLowUsableMemory)
    : machine_(machine), function_("host bridge 0:0:0", HostBridgeConfigRegisters) {
  function_.SetResetValue(ToludOffset, (topOfLowUsableMemory & ToludAddressMask) | ToludLock);
  machine_.Pci().Attach(Location, function_);
}

HostBridge::~HostBridge() {
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
