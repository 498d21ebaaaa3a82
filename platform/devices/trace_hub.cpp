#include "platform/devices/trace_hub.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr PciRegister TraceHubConfigRegisters[] = {
    {PciVendorIdOffset, AccessWidth::Word, TraceHub::VendorId, 0x0000, "VID"},
    {PciDeviceIdOffset, AccessWidth::Word, 0x0000, 0x0000, "DID"},
    {PciCommandOffset, AccessWidth::Word, 0x0000, 0x0006, "PCICMD"},
    {0x06, AccessWidth::Word, 0x0010, 0x0000, "PCISTS"},
    {0x08, AccessWidth::Dword, 0x11800000, 0x00000000, "RID_CC"},
    {0x0C, AccessWidth::Dword, 0x00000000, 0x00000000, "HTYPE"},
    // Bits 0-19 of a 1 MiB 32-bit memory BAR read 0; all ones is written when sizing it.
    {TraceHub::BarLow, AccessWidth::Dword, 0x00000000, TraceHub::BarBaseMask, "MTB_LBAR", true},
    {TraceHub::BarHigh, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "MTB_UBAR"},
    {0x2C, AccessWidth::Dword, 0x00000000, 0x00000000, "SS"},
};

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
      block_(name_ + " registers", TraceHubBlockRegisters, machine.GuestErrors()) {
  function_.SetResetValue(PciDeviceIdOffset, PlacementOf(index_).deviceId);
  function_.SetResetValue(BarLow, settings.bar & BarBaseMask);
  block_.Set(StatusOffset, settings.status);
  if (presence_ == DevicePresence::Absent) return;

  function_.SetWriteHook([this](uint16_t offset, AccessWidth width, uint32_t, uint32_t) {
    if (PciFunction::Touches(offset, width, PciCommandOffset, AccessWidth::Word) ||
        PciFunction::Touches(offset, width, BarLow, AccessWidth::Dword) ||
        PciFunction::Touches(offset, width, BarHigh, AccessWidth::Dword)) {
      UpdateBarDecode();
    }
  });
  if (presence_ == DevicePresence::Hidden) function_.SetVisibility(PciVisibility::Hidden);
  machine_.Pci().Attach(Location(), function_);
  if (presence_ == DevicePresence::Hidden && settings.hiddenFixedBaseDecodes)
    fixedRegion_ = machine_.Memory().Map(FixedBase(), BlockSize, *this, name_ + " fixed base");
  UpdateBarDecode();
}

TraceHub::~TraceHub() {
  if (barRegion_) machine_.Memory().Unmap(*barRegion_);
  if (fixedRegion_) machine_.Memory().Unmap(*fixedRegion_);
  if (presence_ != DevicePresence::Absent && machine_.Pci().Find(Location()) == &function_)
    machine_.Pci().Detach(Location());
}

std::optional<uint32_t> TraceHub::BarDecodeBase() const {
  if (!barRegion_) return std::nullopt;
  return machine_.Memory().Base(*barRegion_);
}

void TraceHub::UpdateBarDecode() {
  const uint32_t base = function_.Peek(BarLow, AccessWidth::Dword) & BarBaseMask;
  const bool decodes = (function_.Peek(PciCommandOffset, AccessWidth::Word) & PciCommandMemorySpace) != 0 &&
                       base != 0 && function_.Peek(BarHigh, AccessWidth::Dword) == 0;
  if (!decodes) {
    if (barRegion_) machine_.Memory().Unmap(*barRegion_);
    barRegion_.reset();
  } else if (!barRegion_) {
    barRegion_ = machine_.Memory().Map(base, BlockSize, *this, name_ + " BAR");
  } else if (machine_.Memory().Base(*barRegion_) != base) {
    machine_.Memory().Move(*barRegion_, base);
  }
}

uint32_t TraceHub::MmioRead(uint32_t offset, AccessWidth width) { return block_.Read(offset, width); }

void TraceHub::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) { block_.Write(offset, width, value); }

}  // namespace platform
