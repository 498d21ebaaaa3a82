/*
 * Turns PCI configuration accesses into memory accesses in the machine's ECAM window. Read, Write
 * and Modify recover their object from This, let WindowAddress check and translate the address,
 * refuse null buffers, and only then touch the machine. Install hands the interface to the core by
 * pointer, so the object must outlive its use there. Refusals are reported as guest errors, except
 * for an unrecognised This, which leads to no machine to report to.
 */
#include "platform/firmware/pci_cfg_ppi.h"

#include <fmt/format.h>

#include <cstring>
#include <optional>

namespace platform {
namespace {

// Empty for other widths, so the members unwrap it only after WindowAddress has accepted the same
// width.
std::optional<AccessWidth> WidthOf(EFI_PEI_PCI_CFG_PPI_WIDTH width) {
  switch (width) {
    case EfiPeiPciCfgWidthUint8: return AccessWidth::Byte;
    case EfiPeiPciCfgWidthUint16: return AccessWidth::Word;
    case EfiPeiPciCfgWidthUint32: return AccessWidth::Dword;
    default: return std::nullopt;
  }
}

uint32_t Load(const void* buffer, AccessWidth width) {
  // Starting from zero keeps the upper bytes clear for narrow widths. memcpy also copes with an
  // unaligned guest buffer.
  uint32_t value = 0;
  std::memcpy(&value, buffer, Bytes(width));
  return value;
}

void Store(void* buffer, AccessWidth width, uint32_t value) { std::memcpy(buffer, &value, Bytes(width)); }

}  // namespace

PciCfgPpi::PciCfgPpi(Machine& machine) : machine_(machine) {
  block_.ppi.Read = Read;
  block_.ppi.Write = Write;
  block_.ppi.Modify = Modify;
  block_.ppi.Segment = 0;
  block_.signature = Signature;
  block_.owner = this;
}

void PciCfgPpi::Install(PeiCore& core) { core.SetPciCfg(&block_.ppi); }

PciCfgPpi* PciCfgPpi::Owner(const EFI_PEI_PCI_CFG2_PPI* This) {
  if (This == nullptr) return nullptr;
  // This cast relies on ppi being the first member of Block.
  const auto* block = reinterpret_cast<const Block*>(This);
  return block->signature == Signature ? block->owner : nullptr;
}

// Returns 0 for a refused address, so no valid location may translate to 0.
uint32_t PciCfgPpi::WindowAddress(const char* member, EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address) const {
  EFI_PEI_PCI_CFG_PPI_PCI_ADDRESS fields;
  std::memcpy(&fields, &address, sizeof(fields));
  // A nonzero ExtendedRegister replaces Register and is not added to it: 0x100 with Register 0x10
  // selects 0x100.
  const uint32_t reg = fields.ExtendedRegister != 0 ? fields.ExtendedRegister : fields.Register;
  const std::optional<AccessWidth> access = WidthOf(width);
  std::string fault;
  // The width comes first because the alignment test dereferences access. Only the first fault
  // found is reported; register 0x3A, for instance, passes as a word but is refused as a dword.
  if (!access)
    fault = fmt::format("width {}", static_cast<uint32_t>(width));
  else if (fields.Device > 31 || fields.Function > 7 || reg > 0xFFF)
    fault = "an address outside configuration space";
  else if (!IsNaturallyAligned(reg, *access))
    fault = fmt::format("register {:#x} not aligned to {} bytes", reg, Bytes(*access));
  if (!fault.empty()) {
    machine_.GuestErrors().Report(
        fmt::format("PciCfg {}({:#018x}): {} refused with EFI_INVALID_PARAMETER", member, address, fault));
    return 0;
  }
  // In the standard ECAM layout, bus 0, device 31, function 0 and register 0xDC land at offset
  // 0xF80DC.
  const PciLocation location(PciBus(fields.Bus), PciDeviceNumber(fields.Device), PciFunctionNumber(fields.Function));
  return PciEcamWindow::Base + location.WindowOffset() + reg;
}

EFI_STATUS EFIAPI PciCfgPpi::Read(PeiServicesPtr, const EFI_PEI_PCI_CFG2_PPI* This, EFI_PEI_PCI_CFG_PPI_WIDTH width,
                                  uint64_t address, void* buffer) {
  PciCfgPpi* self = Owner(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  const uint32_t target = self->WindowAddress("Read", width, address);
  // The address is judged before the buffer, so a call wrong in both reports only the address.
  if (target == 0) return EFI_INVALID_PARAMETER;
  if (buffer == nullptr) {
    self->machine_.GuestErrors().Report("PciCfg Read into a null buffer refused with EFI_INVALID_PARAMETER");
    return EFI_INVALID_PARAMETER;
  }
  const AccessWidth access = *WidthOf(width);
  Store(buffer, access, self->machine_.MemRead(target, access));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PciCfgPpi::Write(PeiServicesPtr, const EFI_PEI_PCI_CFG2_PPI* This, EFI_PEI_PCI_CFG_PPI_WIDTH width,
                                   uint64_t address, void* buffer) {
  PciCfgPpi* self = Owner(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  const uint32_t target = self->WindowAddress("Write", width, address);
  if (target == 0) return EFI_INVALID_PARAMETER;
  if (buffer == nullptr) {
    self->machine_.GuestErrors().Report("PciCfg Write from a null buffer refused with EFI_INVALID_PARAMETER");
    return EFI_INVALID_PARAMETER;
  }
  const AccessWidth access = *WidthOf(width);
  self->machine_.MemWrite(target, access, Load(buffer, access));
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PciCfgPpi::Modify(PeiServicesPtr, const EFI_PEI_PCI_CFG2_PPI* This, EFI_PEI_PCI_CFG_PPI_WIDTH width,
                                    uint64_t address, void* setBits, void* clearBits) {
  PciCfgPpi* self = Owner(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  const uint32_t target = self->WindowAddress("Modify", width, address);
  if (target == 0) return EFI_INVALID_PARAMETER;
  if (setBits == nullptr || clearBits == nullptr) {
    self->machine_.GuestErrors().Report("PciCfg Modify with a null bit mask refused with EFI_INVALID_PARAMETER");
    return EFI_INVALID_PARAMETER;
  }
  const AccessWidth access = *WidthOf(width);
  // Modify makes two separate accesses, so a register that reacts to reads or writes sees both.
  const uint32_t old = self->machine_.MemRead(target, access);
  // Clearing comes before setting, so a bit in both masks ends up set: old 0xF0 with clear 0x30
  // and set 0x11 gives 0xD1.
  self->machine_.MemWrite(target, access, (old & ~Load(clearBits, access)) | Load(setBits, access));
  return EFI_SUCCESS;
}

}  // namespace platform
