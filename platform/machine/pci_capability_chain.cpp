/*
 * Turns a board's capability list into register declarations and checks that their layout fits.
 * Both functions walk the entries of the span and do not follow the next pointers, so a looping
 * list still terminates.
 */
#include "platform/machine/pci_capability_chain.h"

#include <fmt/format.h>

#include <algorithm>

namespace platform {

// The subsystem capability covers 8 bytes, header and dword included; others count only their
// 2-byte header.
uint16_t CapabilitySpan(const PciCapability& capability) {
  return capability.id == PciSubsystemCapabilityId ? PciSubsystemCapabilityRegister + 4 : 2;
}

std::vector<PciRegister> CapabilityRegisters(std::span<const PciCapability> chain) {
  std::vector<PciRegister> registers;
  for (const PciCapability& capability : chain) {
    // The ID is the low byte and the next pointer the high byte: ID 0x0D with next 0x50 gives
    // 0x500D.
    registers.push_back({capability.offset, AccessWidth::Word,
                         static_cast<uint32_t>(capability.id | (capability.next << 8)), 0x0000, "CAPHDR"});
    if (capability.id == PciSubsystemCapabilityId)
      registers.push_back({static_cast<uint16_t>(capability.offset + PciSubsystemCapabilityRegister),
                           AccessWidth::Dword, 0, 0xFFFFFFFF, "SSVID_SSID"});
  }
  return registers;
}

std::optional<std::string> CapabilityChainProblem(std::span<const PciCapability> chain) {
  std::vector<const PciCapability*> sorted;
  for (const PciCapability& capability : chain) {
    if (capability.offset % 4 != 0)
      return fmt::format("capability at {:#04x} is not dword aligned", capability.offset);
    // Ending exactly at 0x100 is allowed: a subsystem capability fits at 0xF8 but not at 0xFC.
    if (capability.offset + CapabilitySpan(capability) > 0x100)
      return fmt::format("capability {:#04x} at {:#04x} runs past 0xFF", capability.id, capability.offset);
    sorted.push_back(&capability);
  }
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->offset < b->offset; });
  // Once sorted, comparing neighbours finds any overlap, equal offsets included. A subsystem
  // capability at 0x40 ends at 0x48 and so collides with one at 0x44.
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1]->offset + CapabilitySpan(*sorted[i - 1]) > sorted[i]->offset)
      return fmt::format("capabilities at {:#04x} and {:#04x} overlap", sorted[i - 1]->offset, sorted[i]->offset);
  return std::nullopt;
}

}  // namespace platform
