#include "module/board_policy/subsystem_ids.h"

#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/subsystem_id_tables.h"
#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/pci_cfg2_ppi.h"
#include "module/pi/subsystem_id_table.h"
#include "module/policy/block_fields.h"
#include "module/policy/config_block.h"

namespace {

constexpr uint32_t PciStatusRegister = 0x06;
constexpr uint8_t PciStatusCapabilityList = 1u << 4;
constexpr uint32_t PciClassWordRegister = 0x0A;
constexpr uint16_t PciToPciBridgeClass = 0x0604;
constexpr uint32_t PciHeaderTypeRegister = 0x0E;
constexpr uint8_t CardBusHeaderType = 2;
constexpr uint32_t CardBusCapabilityPointer = 0x14;
constexpr uint32_t CapabilityPointer = 0x34;
constexpr uint8_t SubsystemCapabilityId = 0x0D;
constexpr uint8_t CapabilityListEndId = 0xFF;
constexpr uint32_t PciHeaderEnd = 0x40;
constexpr uint32_t SubsystemCapabilityRegister = 4;
constexpr uint32_t TypeZeroSubsystemRegister = 0x2C;

const SsidEntry* ReplacementTable(const EFI_GUID* guid, UINTN tableField) {
  void* interface = nullptr;
  if (EFI_ERROR(LocatePpi(guid, &interface)) || interface == nullptr) return nullptr;
  const auto* const field = static_cast<const uint8_t*>(interface) + tableField;
  const uint32_t address = static_cast<uint32_t>(field[0] | (field[1] << 8) | (field[2] << 16)) |
                           (static_cast<uint32_t>(field[3]) << 24);
  return reinterpret_cast<const SsidEntry*>(static_cast<uintptr_t>(address));
}

uint64_t EntryAddress(const SsidEntry& entry) { return (uint64_t{entry.AddressHigh} << 32) | entry.AddressLow; }

// The register goes into the low byte when it fits there, as the tables expect; a capability at
// the very end of the space puts it past 0xFF, and OR-ing that into the low byte would carry into
// the function number and write another function.
uint64_t WithRegister(uint64_t address, uint32_t reg) {
  if (reg < 0x100) return address | reg;
  return (address & 0xFFFFFFFFull) | (uint64_t{reg} << 32);
}

void ProgramTable(PeiServicesPtr services, const EFI_PEI_PCI_CFG2_PPI* pciCfg, const SsidEntry* table) {
  for (uint32_t i = 0; i < SsidTableMostEntries && !SsidTableEnd(table[i]); ++i) {
    const SsidEntry& entry = table[i];
    if (entry.Value == SsidSkipValue) continue;
    const uint64_t address = EntryAddress(entry);
    uint16_t vendorId = 0xFFFF;
    if (EFI_ERROR(pciCfg->Read(services, pciCfg, EfiPeiPciCfgWidthUint16, address, &vendorId)) || vendorId == 0xFFFF)
      continue;
    const uint32_t bus = (entry.AddressLow >> 24) & 0xFF;
    const uint32_t device = (entry.AddressLow >> 16) & 0x1F;
    const uint32_t function = (entry.AddressLow >> 8) & 0x7;
    uint32_t value = entry.Value;
    // The write's status is not looked at: a register that does not take the value leaves the
    // silicon default, which the OS copes with.
    (void)pciCfg->Write(services, pciCfg, EfiPeiPciCfgWidthUint32,
                        WithRegister(address, SsidRegisterOffset(bus, device, function)), &value);
  }
}

}  // namespace

EFI_STATUS ProgramSubsystemIds(PolicyTable* postMemTable) {
  // Without the post-memory table there is no SiOptionBlock to find, as with a table that lacks it.
  if (postMemTable == nullptr) return EFI_NOT_FOUND;
  ConfigBlock* option = nullptr;
  const EFI_STATUS found = FindConfigBlock(postMemTable, &SiOptionBlockGuid, &option);
  if (EFI_ERROR(found)) return found;
  ApplyBoardFieldRow(option, SubsystemIdMarkRows[0]);  // skipped when too short

  const SsidEntry* saTable = ReplacementTable(&SaSsidTablePpiGuid, offsetof(SaSsidTablePpi, Table));
  if (saTable == nullptr) saTable = SaSsidTable.data();
  const SsidEntry* pchTable = ReplacementTable(&PchSsidTablePpiGuid, offsetof(PchSsidTablePpi, Table));
  if (pchTable == nullptr) pchTable = PchSsidTable.data();

  const PeiServicesPtr services = GetPeiServices();
  const EFI_PEI_PCI_CFG2_PPI* const pciCfg = (*services)->PciCfg;
  // Without the PEI core's configuration access no function can be read, so none is written.
  if (pciCfg == nullptr) return EFI_SUCCESS;
  ProgramTable(services, pciCfg, saTable);
  ProgramTable(services, pciCfg, pchTable);
  return EFI_SUCCESS;
}

uint32_t SsidRegisterOffset(uint32_t bus, uint32_t device, uint32_t function) {
  if (PciExRead16(PciAddress(bus, device, function, PciClassWordRegister)) == PciToPciBridgeClass) {
    const uint32_t capability = FindBridgeSsidCapability(bus, device, function);
    if (capability != 0) return capability + SubsystemCapabilityRegister;
  }
  return TypeZeroSubsystemRegister;
}

uint32_t FindBridgeSsidCapability(uint32_t bus, uint32_t device, uint32_t function) {
  if ((PciExRead8(PciAddress(bus, device, function, PciStatusRegister)) & PciStatusCapabilityList) == 0) return 0;
  const uint32_t pointerRegister =
      (PciExRead8(PciAddress(bus, device, function, PciHeaderTypeRegister)) & 0x7F) == CardBusHeaderType
          ? CardBusCapabilityPointer
          : CapabilityPointer;
  uint32_t capability = PciExRead8(PciAddress(bus, device, function, pointerRegister)) & 0xFC;
  for (uint32_t step = 0; capability != 0 && step < CapabilityWalkMostSteps; ++step) {
    const uint16_t header = PciExRead16(PciAddress(bus, device, function, capability));
    const auto id = static_cast<uint8_t>(header);
    const auto next = static_cast<uint8_t>(header >> 8);
    if (id == SubsystemCapabilityId) return capability >= PciHeaderEnd ? capability : 0;
    if (id == CapabilityListEndId || next == 0) return 0;
    capability = next;
  }
  return 0;
}
