// The PEI core's EFI_PEI_PCI_CFG2_PPI (slot 25 of the services table) for segment 0: Read, Write
// and Modify reach configuration space through the machine's memory-mapped window at 0xC0000000,
// as the guest's own ECAM accesses do, so every access appears in the access log and lands on the
// same function model as the module's direct accesses.
//
// Covers widths of 8, 16 and 32 bits. Left out: 64-bit, FIFO and fill widths, and segments other
// than 0 (this board has one), which give EFI_INVALID_PARAMETER. Chosen where the PPI's rules are
// silent: a register beyond 0xFFF, a device above 31, a function above 7, a register not aligned
// to the width, or a null buffer are refused with EFI_INVALID_PARAMETER before any cycle runs, and
// reported as the caller's mistake; an absent function is no error (it reads all ones).
#pragma once

#include <cstdint>

#include "module/pi/pci_cfg2_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {

class PciCfgPpi {
 public:
  explicit PciCfgPpi(Machine& machine);
  PciCfgPpi(const PciCfgPpi&) = delete;
  PciCfgPpi& operator=(const PciCfgPpi&) = delete;

  // Points the core's slot 25 at the interface; the PPI must live as long as the core.
  void Install(PeiCore& core);
  const EFI_PEI_PCI_CFG2_PPI* Interface() const { return &block_.ppi; }

 private:
  static constexpr uint32_t Signature = 0x32434350;  // "PCC2"

  // The interface is the first member, so that This leads back to the machine.
  struct Block {
    EFI_PEI_PCI_CFG2_PPI ppi;
    uint32_t signature;
    PciCfgPpi* owner;
  };

  static EFI_STATUS EFIAPI Read(PeiServicesPtr services, const EFI_PEI_PCI_CFG2_PPI* This,
                                EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address, void* buffer);
  static EFI_STATUS EFIAPI Write(PeiServicesPtr services, const EFI_PEI_PCI_CFG2_PPI* This,
                                 EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address, void* buffer);
  static EFI_STATUS EFIAPI Modify(PeiServicesPtr services, const EFI_PEI_PCI_CFG2_PPI* This,
                                  EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address, void* setBits, void* clearBits);

  static PciCfgPpi* Owner(const EFI_PEI_PCI_CFG2_PPI* This);
  // The window address of the access, or 0 (after reporting why) when it cannot be made.
  uint32_t WindowAddress(const char* member, EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address) const;

  Machine& machine_;
  Block block_;
};

}  // namespace platform
