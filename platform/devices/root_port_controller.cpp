/*
 * Packs four PCI function numbers into one register value at construction, then serves it through
 * the register window and the private-control read message. Both paths read the same register
 * block, so they agree.
 */
#include "platform/devices/root_port_controller.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr MmioRegister ControllerRegisters[] = {
    {RootPortController::PortConfigurationOffset, AccessWidth::Dword, 0x00000000, 0x00000000, "PCD"},
};

constexpr uint32_t FunctionFieldMask = 0x7;

}  // namespace

uint32_t RootPortConfigurationValue(const std::array<uint8_t, RootPortController::PortsPerController>& functions) {
  uint32_t value = 0;
  // Each port has a four-bit field of which three bits are used: functions {0, 1, 2, 3} give
  // 0x3210. The mask keeps a number above 7 from spilling into bit 3 of its field or the next
  // port's.
  for (unsigned k = 0; k < functions.size(); ++k) value |= (functions[k] & FunctionFieldMask) << (4 * k);
  return value;
}

RootPortController::RootPortController(Machine& machine, unsigned index,
                                       const std::array<uint8_t, PortsPerController>& functions)
    : index_(index),
      name_(fmt::format("PCI Express controller (port 0x{:02X})", FirstPortId + index)),
      registers_(name_, ControllerRegisters, machine.GuestErrors()) {
  registers_.Set(PortConfigurationOffset, RootPortConfigurationValue(functions));
}

uint32_t RootPortController::WindowRead(uint16_t offset, AccessWidth width) { return registers_.Read(offset, width); }

void RootPortController::WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  registers_.Write(offset, width, value);
}

SidebandResponse RootPortController::PrivateControlRead(uint64_t offset, uint32_t& data) {
  // A refused message leaves data untouched.
  if (offset != PortConfigurationOffset) return SidebandResponse::Unsuccessful;
  data = registers_.Get(PortConfigurationOffset);
  return SidebandResponse::Successful;
}

}  // namespace platform
