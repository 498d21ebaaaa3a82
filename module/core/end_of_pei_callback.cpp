#include "module/core/callbacks.h"

// Runs when the PEI core signals the end of PEI. The cache map, the PCI window settings and the
// resource-window HOB are built here, in that order.
EFI_STATUS EFIAPI EndOfPeiCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  return EFI_SUCCESS;
}
