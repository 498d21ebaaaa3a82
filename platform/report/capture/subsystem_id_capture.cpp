/*
 * Walks the visible PCI functions, finds where each keeps its subsystem ID, and reports those
 * whose register was written during the boot. Registers are read with Peek, and the write count
 * comes from the function's own record.
 */
#include "platform/report/capture/subsystem_id_capture.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr unsigned MostCapabilities = 48;

uint16_t SubsystemRegister(const PciFunction& f) {
  constexpr uint16_t TypeZeroRegister = 0x2C;
  // Only a PCI-to-PCI bridge (class 0x0604) with the capability-list bit set in its status
  // register goes on to the list.
  if (f.Peek(0x0A, AccessWidth::Word) != 0x0604 || (f.Peek(0x06, AccessWidth::Byte) & 0x10) == 0) return TypeZeroRegister;
  // Header type 2 keeps its list pointer at 0x14. Bit 7, the multi-function flag, is masked off
  // first.
  const uint16_t pointer = (f.Peek(0x0E, AccessWidth::Byte) & 0x7F) == 2 ? 0x14 : 0x34;
  uint32_t at = f.Peek(pointer, AccessWidth::Byte) & 0xFC;
  // The step limit ends a list that loops back on itself.
  for (unsigned step = 0; at != 0 && at < 0xFF && step < MostCapabilities; ++step) {
    const uint32_t id = f.Peek(static_cast<uint16_t>(at), AccessWidth::Byte);
    // The ID follows the capability's four-byte head, so a capability at 0x90 gives 0x94.
    if (id == 0x0D) return at >= 0x40 ? static_cast<uint16_t>(at + 4) : TypeZeroRegister;
    if (id == 0xFF) break;
    at = f.Peek(static_cast<uint16_t>(at + 1), AccessWidth::Byte);
  }
  return TypeZeroRegister;
}

}  // namespace

std::vector<SubsystemIdReport> CaptureSubsystemIds(const Machine& machine) {
  std::vector<SubsystemIdReport> report;
  for (const auto& [location, function] : machine.Pci().Functions()) {
    if (function->Visibility() != PciVisibility::Visible) continue;
    const uint16_t offset = SubsystemRegister(*function);
    const uint32_t writes = function->WindowDwordWrites(offset);
    if (writes == 0) continue;
    report.push_back({fmt::format("{}:{}.{}", location.bus.value, location.device.value, location.function.value),
                      function->Name(), offset, function->Peek(offset, AccessWidth::Dword), writes});
  }
  return report;
}

}  // namespace platform
