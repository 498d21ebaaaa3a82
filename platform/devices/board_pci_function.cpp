/*
 * Turns a board's description of a PCI function into a list of configuration registers and keeps
 * the function on the machine's PCI bus for as long as the object lives. The constructor runs a
 * chain: settings give the name and the registers, those two give the function, and the function
 * is attached last. The problem check is a separate step that the constructor does not run, so
 * callers have to do it beforehand.
 */
#include "platform/devices/board_pci_function.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

constexpr uint16_t CapabilityPointerRegister = 0x34;
constexpr uint16_t CardBusCapabilityPointerRegister = 0x14;

std::vector<PciRegister> RegistersOf(const BoardPciFunctionSettings& s) {
  const PciHeaderIdentity identity = {s.vendorId, s.deviceId, s.classRevision, s.headerType, s.StatusValue(), 0,
                                      PciCommandMemorySpace | PciCommandBusMaster, s.subsystem};
  const auto header = StandardHeader(identity);
  std::vector<PciRegister> registers(header.begin(), header.end());
  // The mask drops the multi-function bit, so header type 0x81 counts as a bridge just as 0x01
  // does. Only the name changes; offset, width and reset value stay those of the standard header.
  if ((s.headerType & 0x7F) == PciHeaderLayoutBridge)
    for (PciRegister& reg : registers)
      if (reg.offset == PciSubsystemOffset) reg.name = "PMBASEU";
  // The pointer is not part of the standard header because its offset depends on the layout. The
  // zero mask leaves software no bit to write.
  registers.push_back({s.CapabilityPointerOffset(), AccessWidth::Byte, s.CapabilityPointerValue(), 0x00, "CAPPTR"});
  const std::vector<PciRegister> chain = CapabilityRegisters(s.capabilities);
  registers.insert(registers.end(), chain.begin(), chain.end());
  return registers;
}

std::string DefaultName(const BoardPciFunctionSettings& s) {
  return s.name.empty() ? fmt::format("PCI function {}", s.Location().Text())
                        : fmt::format("{} {}", s.name, s.Location().Text());
}

}  // namespace

uint16_t BoardPciFunctionSettings::StatusValue() const {
  // A given status replaces the derived one whole: status 0 with a non-empty list leaves the
  // capability bit clear.
  if (status) return *status;
  return capabilities.empty() ? 0 : PciStatusCapabilityList;
}

uint8_t BoardPciFunctionSettings::CapabilityPointerValue() const {
  if (capabilityPointer) return *capabilityPointer;
  return capabilities.empty() ? 0 : capabilities.front().offset;
}

uint16_t BoardPciFunctionSettings::CapabilityPointerOffset() const {
  return (headerType & 0x7F) == PciHeaderLayoutCardBus ? CardBusCapabilityPointerRegister : CapabilityPointerRegister;
}

std::optional<std::string> BoardPciFunctionProblem(const BoardPciFunctionSettings& s) {
  if (s.device > 31) return fmt::format("device {} is larger than 31", s.device);
  if (s.function > 7) return fmt::format("function {} is larger than 7", s.function);
  if (auto problem = CapabilityChainProblem(s.capabilities)) return problem;
  // An empty identity is enough, since only the offsets and widths of the header registers are
  // compared.
  const auto header = StandardHeader({});
  for (const PciCapability& capability : s.capabilities) {
    const uint16_t end = capability.offset + CapabilitySpan(capability);
    // Both ranges exclude their end, so a capability at 0x40 spanning 8 bytes ends at 0x48 and
    // does not collide with a register there.
    auto overlaps = [&](uint16_t offset, unsigned bytes) { return capability.offset < offset + bytes && offset < end; };
    for (const PciRegister& reg : header)
      if (overlaps(reg.offset, Bytes(reg.width)))
        return fmt::format("capability at {:#04x} overlaps the header register at {:#04x}", capability.offset,
                           reg.offset);
    if (overlaps(s.CapabilityPointerOffset(), 1))
      return fmt::format("capability at {:#04x} overlaps the capability pointer", capability.offset);
    // An entry in the header would read over registers enumeration takes as the header's, modelled or not.
    if (capability.offset < PciHeaderEnd)
      return fmt::format("capability at {:#04x} lies in the header (0x00 to 0x3F); entries start at {:#04x}",
                         capability.offset, PciHeaderEnd);
  }
  return std::nullopt;
}

// Members are initialised in declaration order. The name and registers must be derived from
// settings_, as the parameter has been moved from by then.
BoardPciFunction::BoardPciFunction(Machine& machine, BoardPciFunctionSettings settings)
    : machine_(machine),
      settings_(std::move(settings)),
      name_(DefaultName(settings_)),
      registers_(RegistersOf(settings_)),
      function_(name_, registers_) {
  machine_.Pci().Attach(settings_.Location(), function_);
}

BoardPciFunction::~BoardPciFunction() {
  // Detaches only while the slot still holds this very function; another one found at the location
  // is left in place.
  if (machine_.Pci().Find(settings_.Location()) == &function_) machine_.Pci().Detach(settings_.Location());
}

}  // namespace platform
