#include "module/debug/trace_hub.h"

#include "module/core/hw_access.h"

namespace {

struct TraceHub {
  uint32_t Device;
  uint32_t Function;
  uint32_t FixedBase;  // where the hub's registers decode while its PCI function is hidden
};

constexpr TraceHub TraceHubs[] = {
    {9, 0, 0xFAD00000},
    {31, 7, 0xFE100000},
};

constexpr uint64_t MeFunction = PciAddress(0, 22, 0, 0);
constexpr uint32_t MeTraceStatusRegister = 0x6C;
constexpr uint32_t MeTraceLockedBit = 1u << 1;

constexpr uint32_t VendorIdRegister = 0x00;
constexpr uint32_t CommandRegister = 0x04;
constexpr uint8_t CommandMemoryDecode = 1u << 1;
constexpr uint32_t BarLowRegister = 0x10;
constexpr uint32_t BarHighRegister = 0x14;
constexpr uint32_t BarBaseMask = 0xFFF00000;  // 1 MiB register block

constexpr uint32_t HubStatusOffset = 0xE0;
constexpr uint32_t HubInUseBit = 1u << 24;

constexpr uint32_t AllOnes = 0xFFFFFFFF;

}  // namespace

BOOLEAN TraceHubLockedByMe() {
  if (PciExRead32(MeFunction) == AllOnes) return FALSE;
  return (PciExRead32(MeFunction + MeTraceStatusRegister) & MeTraceLockedBit) != 0 ? TRUE : FALSE;
}

BOOLEAN TraceHubActive(UINTN index) {
  if (index >= sizeof(TraceHubs) / sizeof(TraceHubs[0])) return FALSE;
  if (TraceHubLockedByMe() != FALSE) return FALSE;

  const TraceHub& hub = TraceHubs[index];
  const uint64_t function = PciAddress(0, hub.Device, hub.Function, 0);
  uint32_t status;
  if (PciExRead16(function + VendorIdRegister) == 0xFFFF) {
    // A hidden hub answers no configuration cycles, but its registers may still decode at the
    // fixed base.
    if (MemRead32(hub.FixedBase) == AllOnes) return FALSE;
    status = MemRead32(hub.FixedBase + HubStatusOffset);
  } else {
    const uint8_t command = PciExRead8(function + CommandRegister);
    const uint32_t bar = PciExRead32(function + BarLowRegister) & BarBaseMask;
    if (bar == 0) {
      // Decode off while the BAR moves, so the block never shows up at a half-written address.
      PciExWrite8(function + CommandRegister, 0);
      PciExWrite32(function + BarHighRegister, 0);
      PciExWrite32(function + BarLowRegister, hub.FixedBase);
    }
    const uint8_t current = PciExRead8(function + CommandRegister);
    if ((current & CommandMemoryDecode) == 0) {
      PciExWrite8(function + CommandRegister, static_cast<uint8_t>(current | CommandMemoryDecode));
    }
    status = MemRead32((PciExRead32(function + BarLowRegister) & BarBaseMask) + HubStatusOffset);
    PciExWrite8(function + CommandRegister, command);
    PciExWrite32(function + BarLowRegister, bar);
  }
  if (status == AllOnes) return FALSE;
  return (status & HubInUseBit) != 0 ? TRUE : FALSE;
}
