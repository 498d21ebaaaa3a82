/*
 * Turns the board's settings into the register contents of one PCI function and passes reads of
 * its vendor ID on to a hook. A table fixed at compile time gives the layout; the constructor then
 * writes the IDs and the linked capability headers over its zero reset values. The capability list
 * is checked first, and one that fails the check is left out as a whole.
 */
#include "platform/devices/pcie_endpoint.h"

#include <array>
#include <set>

#include <fmt/format.h>

#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

constexpr size_t CapabilityDwords = (PcieCapabilityAreaEnd - PcieCapabilityAreaStart) / 4;

// The header, then the capability area as read-only dwords that the constructor fills.
constexpr std::array<PciRegister, 8 + CapabilityDwords> EndpointRegisters() {
  std::array<PciRegister, 8 + CapabilityDwords> registers{{
      {PciVendorIdOffset, AccessWidth::Word, 0, 0x0000, "VID", true},
      {PciDeviceIdOffset, AccessWidth::Word, 0, 0x0000, "DID", true},
      {PciCommandOffset, AccessWidth::Word, 0, PciCommandMemorySpace | PciCommandBusMaster, "PCICMD"},
      {PciStatusOffset, AccessWidth::Word, 0, 0x0000, "PCISTS"},
      {PciClassRevisionOffset, AccessWidth::Dword, 0, 0x00000000, "RID_CC"},
      {PciHeaderTypeDwordOffset, AccessWidth::Dword, 0, 0x00000000, "HTYPE"},
      {PciSubsystemOffset, AccessWidth::Dword, 0, 0x00000000, "SS"},
      {PcieCapabilityPointerOffset, AccessWidth::Dword, 0, 0x00000000, "CAPP"},
  }};
  // With 48 dwords, registers[8] lands at 0x40 and registers[55] at 0xFC.
  for (size_t i = 0; i < CapabilityDwords; ++i)
    registers[8 + i] = {static_cast<uint16_t>(PcieCapabilityAreaStart + 4 * i), AccessWidth::Dword, 0, 0, "CAP"};
  return registers;
}

constexpr auto Registers = EndpointRegisters();

constexpr uint16_t StatusCapabilitiesList = 1u << 4;

}  // namespace

std::string PcieCapabilityProblem(const std::vector<PcieCapabilityEntry>& capabilities) {
  std::set<uint8_t> seen;
  for (const PcieCapabilityEntry& entry : capabilities) {
    // The offset is a uint8_t, so a multiple of 4 cannot exceed 0xFC and no upper bound is tested.
    if (entry.offset < PcieCapabilityAreaStart || entry.offset % 4 != 0)
      return fmt::format("capability offset 0x{:02X} is not a multiple of 4 from 0x40 to 0xFC", entry.offset);
    if (!seen.insert(entry.offset).second) return fmt::format("two capabilities at offset 0x{:02X}", entry.offset);
  }
  return {};
}

PcieEndpoint::PcieEndpoint(std::string name, const PcieEndpointSettings& settings)
    : settings_(settings), function_(std::move(name), Registers) {
  function_.SetResetValue(PciVendorIdOffset, settings_.vendorId);
  function_.SetResetValue(PciDeviceIdOffset, settings_.deviceId);
  function_.SetResetValue(PciClassRevisionOffset, settings_.classRevision);
  const auto& caps = settings_.capabilities;
  // For an empty or rejected list the status bit and the pointer both stay 0, so a walk finds no
  // capabilities.
  if (!caps.empty() && PcieCapabilityProblem(caps).empty()) {
    function_.SetResetValue(PciStatusOffset, StatusCapabilitiesList);
    function_.SetResetValue(PcieCapabilityPointerOffset, caps.front().offset);
    for (size_t i = 0; i < caps.size(); ++i) {
      const uint8_t next = i + 1 < caps.size() ? caps[i + 1].offset : settings_.lastNext;
      // The default list gives 0x5001 at 0x40, 0x7005 at 0x50 and, with lastNext 0, 0x0010 at
      // 0x70.
      function_.SetResetValue(caps[i].offset, caps[i].id | uint32_t{next} << 8);
    }
  }
  function_.SetReadHook([this](uint16_t offset, AccessWidth width) {
    // The hook is tested at read time because its owner sets it only after construction.
    if (PciFunction::Touches(offset, width, PciVendorIdOffset, AccessWidth::Word) && onVendorIdRead_)
      onVendorIdRead_();
  });
}

}  // namespace platform
