// EFI_PEI_STALL_PPI: the PEI core's delay service, which the board step uses to wait for a PCI
// Express link to come back after it has been disabled and retrained.
#pragma once

#include <cstddef>

#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"

struct EFI_PEI_STALL_PPI;

// Waits at least Microseconds; the caller gets control back no sooner.
using EFI_PEI_STALL = EFI_STATUS(EFIAPI*)(PeiServicesPtr PeiServices, const EFI_PEI_STALL_PPI* This,
                                          UINTN Microseconds);

struct EFI_PEI_STALL_PPI {
  // Granularity of the wait in microseconds: a request is rounded up to a multiple of it.
  UINTN Resolution;
  EFI_PEI_STALL Stall;
};
static_assert(offsetof(EFI_PEI_STALL_PPI, Stall) == 4);
static_assert(sizeof(EFI_PEI_STALL_PPI) == 8);
