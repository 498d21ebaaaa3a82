// EFI_PEI_PCI_CFG2_PPI: PCI configuration access through the services table's PciCfg slot.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"

enum EFI_PEI_PCI_CFG_PPI_WIDTH : uint32_t {
  EfiPeiPciCfgWidthUint8 = 0,
  EfiPeiPciCfgWidthUint16 = 1,
  EfiPeiPciCfgWidthUint32 = 2,
  EfiPeiPciCfgWidthUint64 = 3,
  EfiPeiPciCfgWidthFifoUint8 = 4,
  EfiPeiPciCfgWidthFifoUint16 = 5,
  EfiPeiPciCfgWidthFifoUint32 = 6,
  EfiPeiPciCfgWidthFifoUint64 = 7,
  EfiPeiPciCfgWidthFillUint8 = 8,
  EfiPeiPciCfgWidthFillUint16 = 9,
  EfiPeiPciCfgWidthFillUint32 = 10,
  EfiPeiPciCfgWidthFillUint64 = 11,
  EfiPeiPciCfgWidthMaximum = 12,
};
static_assert(sizeof(EFI_PEI_PCI_CFG_PPI_WIDTH) == 4);

// The 64-bit configuration address of the PPI: register in bits 0-7, function 8-15, device 16-23,
// bus 24-31; a register above 0xFF goes into bits 32-63 instead, which then take precedence.
struct EFI_PEI_PCI_CFG_PPI_PCI_ADDRESS {
  uint8_t Register;
  uint8_t Function;
  uint8_t Device;
  uint8_t Bus;
  uint32_t ExtendedRegister;
};
static_assert(sizeof(EFI_PEI_PCI_CFG_PPI_PCI_ADDRESS) == 8);

constexpr uint64_t EfiPeiPciCfgAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
  const uint64_t location = (uint64_t{bus & 0xFF} << 24) | (uint64_t{device & 0xFF} << 16) | (uint64_t{function & 0xFF} << 8);
  return reg < 0x100 ? location | reg : location | (uint64_t{reg} << 32);
}

using EFI_PEI_PCI_CFG2_PPI_IO = EFI_STATUS(EFIAPI*)(PeiServicesPtr PeiServices, const EFI_PEI_PCI_CFG2_PPI* This,
                                                    EFI_PEI_PCI_CFG_PPI_WIDTH Width, uint64_t Address, void* Buffer);
// New value = (old value AND NOT ClearBits) OR SetBits, both of the access width.
using EFI_PEI_PCI_CFG2_PPI_RW = EFI_STATUS(EFIAPI*)(PeiServicesPtr PeiServices, const EFI_PEI_PCI_CFG2_PPI* This,
                                                    EFI_PEI_PCI_CFG_PPI_WIDTH Width, uint64_t Address, void* SetBits,
                                                    void* ClearBits);

struct EFI_PEI_PCI_CFG2_PPI {
  EFI_PEI_PCI_CFG2_PPI_IO Read;
  EFI_PEI_PCI_CFG2_PPI_IO Write;
  EFI_PEI_PCI_CFG2_PPI_RW Modify;
  uint16_t Segment;
};
static_assert(offsetof(EFI_PEI_PCI_CFG2_PPI, Write) == 4);
static_assert(offsetof(EFI_PEI_PCI_CFG2_PPI, Modify) == 8);
static_assert(offsetof(EFI_PEI_PCI_CFG2_PPI, Segment) == 12);
static_assert(sizeof(EFI_PEI_PCI_CFG2_PPI) == 16);
