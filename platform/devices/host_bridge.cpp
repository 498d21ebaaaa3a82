/*
 * Models the bridge as a PCI function backed by a constant register table. The constructor lays
 * the two board-chosen values over the table before attaching the function to the bus.
 */
#include "platform/devices/host_bridge.h"

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// A host bridge always decodes memory and masters the bus; its command bits are fixed.
constexpr PciHeaderIdentity HostBridgeIdentity = {
    HostBridge::VendorId, HostBridge::DeviceId, 0x06000003, 0, 0x0090, PciCommandMemorySpace | PciCommandBusMaster, 0};

constexpr PciRegister HostBridgeOwnRegisters[] = {
    {HostBridge::ToludOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "TOLUD"},
    {HostBridge::RegisterFcOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "CAPID_FC"},
};

constexpr auto HostBridgeConfigRegisters = WithStandardHeader(HostBridgeIdentity, HostBridgeOwnRegisters);

}  // namespace

HostBridge::HostBridge(Machine& machine, uint32_t topOfLowUsableMemory, uint8_t registerFc)
    : machine_(machine), function_("host bridge 0:0:0", HostBridgeConfigRegisters) {
  // The low 20 bits of the argument are dropped and the lock bit is added, so 0x80000000 reads
  // back as 0x80000001.
  function_.SetResetValue(ToludOffset, (topOfLowUsableMemory & ToludAddressMask) | ToludLock);
  function_.SetResetValue(RegisterFcOffset, registerFc);
  machine_.Pci().Attach(Location, function_);
}

HostBridge::~HostBridge() {
  // Another function may hold this slot by now, and it must stay attached.
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
