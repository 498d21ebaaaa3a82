// The management engine's host interface at 0:22:0, as far as the trace set-up looks at it.
//
// Covers: presence (absent: the slot reads all ones), the IDs, and configuration dword 0x6C whose
// bit 1 says the ME has locked tracing; its value is a board setting, read-only to software.
// Leaves out: the HECI mailbox, its BAR and every other firmware status register.
// Chosen: dword 0x6C is read-only to software (the ME owns it); writing it is reported.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

class ManagementEngine final : public Device {
 public:
  static constexpr PciLocation Location{PciBus(0), PciDeviceNumber(22), PciFunctionNumber(0)};
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t StatusOffset = 0x6C;
  static constexpr uint32_t StatusTraceLocked = 1u << 1;

  ManagementEngine(Machine& machine, uint32_t status = 0);
  ~ManagementEngine() override;

  std::string_view Name() const override { return "ME interface 0:22:0"; }
  PciFunction& Function() { return function_; }
  uint32_t Status() const { return function_.Peek(StatusOffset, AccessWidth::Dword); }
  void SetStatus(uint32_t value) { function_.SetResetValue(StatusOffset, value); }

 private:
  Machine& machine_;
  PciFunction function_;
};

}  // namespace platform
