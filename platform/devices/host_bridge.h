// The host bridge at 0:0:0, as far as the end-of-PEI set-up looks at it.
//
// Covers: presence (absent: the slot reads all ones), the type-0 header IDs and class, TOLUD
// at 0xBC: the top of low usable DRAM in bits 31:20 (1 MiB granular) with the lock in bit 0, and the
// read-only byte at 0xFC (a board setting).
// Leaves out: every other system-agent register (TOUUD, the stolen-memory and TSEG bases, the
// BARs of the MCHBAR, DMIBAR and GTT windows) and the memory decode they steer.
// Chosen: memory initialisation has set and locked TOLUD before this module runs, so the register
// is read-only here and a write to it is reported; its value is a board setting.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

class HostBridge final : public Device {
 public:
  static constexpr PciLocation Location{PciBus(0), PciDeviceNumber(0), PciFunctionNumber(0)};
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t DeviceId = 0x31F0;
  static constexpr uint16_t ToludOffset = 0xBC;
  static constexpr uint32_t ToludAddressMask = 0xFFF00000;
  static constexpr uint32_t ToludLock = 1u << 0;
  // A byte of the system agent's capability space that the PCH policy reads to tell board
  // variants apart; read-only, its value a board setting.
  static constexpr uint16_t RegisterFcOffset = 0xFC;
  // 2 GiB of low DRAM: SMRAM and the graphics stolen memory sit just below it.
  static constexpr uint32_t DefaultTopOfLowUsableMemory = 0x80000000;

  // topOfLowUsableMemory: the address in bits 31:20; the register reads it with the lock set.
  HostBridge(Machine& machine, uint32_t topOfLowUsableMemory = DefaultTopOfLowUsableMemory, uint8_t registerFc = 0);
  ~HostBridge() override;

  std::string_view Name() const override { return "host bridge 0:0:0"; }
  PciFunction& Function() { return function_; }
  uint32_t Tolud() const { return function_.Peek(ToludOffset, AccessWidth::Dword); }

 private:
  Machine& machine_;
  PciFunction function_;
};

}  // namespace platform
