#include "platform/devices/trace_hub.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// The device ID is the hub's own (set from its placement).
constexpr PciHeaderIdentity TraceHubIdentity = {TraceHub::VendorId, 0x0000, 0x11800000, 0, 0x0010};

// Only the base bits are writable, which is what makes sizing work: writing 0xFFFFFFFF reads back
// 0xFFF00000, whose complement plus one is 0x00100000, the block size.
constexpr PciRegister TraceHubOwnRegisters[] = {
    // Bits 0-19 of a 1 MiB 32-bit memory BAR read 0; all ones is written when sizing it.
    {TraceHub::BarLow, AccessWidth::Dword, 0x00000000, TraceHub::BarBaseMask, "MTB_LBAR", true},
    {TraceHub::BarHigh, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "MTB_UBAR"},
};

constexpr auto TraceHubConfigRegisters = WithStandardHeader(TraceHubIdentity, TraceHubOwnRegisters);

constexpr PciMemoryBarLayout TraceHubBar = {TraceHub::BarLow, TraceHub::BarHigh, TraceHub::BarBaseMask,
                                            TraceHub::BlockSize};

constexpr MmioRegister TraceHubBlockRegisters[] = {
    {0x00, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "GTHOPT0"},
    {TraceHub::StatusOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "STATUS"},
};

struct HubPlacement {
  uint8_t device;
  uint8_t function;
  uint16_t deviceId;
  uint32_t fixedBase;
};
constexpr HubPlacement Placements[] = {
    {9, 0, 0x31A6, 0xFAD00000},
    {31, 7, 0x31A7, 0xFE100000},
};

// Keeping only bit 0 holds the index inside the table, so index 2 selects the same hub as 0. The
// constructor masks index_ the same way.
const HubPlacement& PlacementOf(unsigned index) { return Placements[index & 1]; }

}  // namespace

PciLocation TraceHub::LocationOf(unsigned index) {
  return PciLocation(PciBus(0), PciDeviceNumber(PlacementOf(index).device),
                     PciFunctionNumber(PlacementOf(index).function));
}

uint32_t TraceHub::FixedBaseOf(unsigned index) { return PlacementOf(index).fixedBase; }

TraceHub::TraceHub(Machine& machine, unsigned index, const TraceHubSettings& settings)
    : machine_(machine),
      index_(index & 1),
      name_(fmt::format("trace hub {} ({})", index_, LocationOf(index_).Text())),
      presence_(settings.presence),
      function_(name_, TraceHubConfigRegisters),
      block_(name_ + " registers", TraceHubBlockRegisters, machine.GuestErrors()),
      bar_(machine.Memory(), function_, TraceHubBar, *this, name_ + " BAR") {
  function_.SetResetValue(PciDeviceIdOffset, PlacementOf(index_).deviceId);
  function_.SetResetValue(BarLow, settings.bar & BarBaseMask);
  block_.Set(StatusOffset, settings.status);
  if (presence_ == DevicePresence::Absent) return;

  // The BAR is what the hub's own probe reads and no walk of the bus's IDs does.
  function_.SetReadHook([this](uint16_t offset, AccessWidth width) {
    if (offset < BarLow + 4 && offset + Bytes(width) > BarLow) probed_ = true;
  });
  function_.SetWriteHook(
      [this](uint16_t offset, AccessWidth width, uint32_t, uint32_t) { bar_.OnConfigWrite(offset, width); });
  if (presence_ == DevicePresence::Hidden) function_.SetVisibility(PciVisibility::Hidden);
  machine_.Pci().Attach(Location(), function_);
  if (presence_ == DevicePresence::Hidden && settings.hiddenFixedBaseDecodes)
    fixedRegion_ = machine_.Memory().Map(FixedBase(), BlockSize, *this, name_ + " fixed base");
  bar_.Update();
}

TraceHub::~TraceHub() {
  if (fixedRegion_) machine_.Memory().Unmap(*fixedRegion_);
  // Detaching goes by location, so the check makes sure that this hub's function, and not another
  // one attached there since, is removed.
  if (presence_ != DevicePresence::Absent && machine_.Pci().Find(Location()) == &function_)
    machine_.Pci().Detach(Location());
}

uint32_t TraceHub::MmioRead(uint32_t offset, AccessWidth width) {
  probed_ = true;
  return block_.Read(offset, width);
}

void TraceHub::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) { block_.Write(offset, width, value); }

}  // namespace platform
