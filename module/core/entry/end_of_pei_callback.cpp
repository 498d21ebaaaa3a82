#include "module/cache/end_of_pei_cache_setup.h"
#include "module/cache/pci_window_pcds.h"
#include "module/cache/resource_window_hob.h"
#include "module/core/entry/callbacks.h"

// Runs when the PEI core signals the end of PEI. The cache map, the PCI window settings and the
// resource-window HOB are built here, in that order; a failing step never keeps the later ones
// from running, and only the cache map's status goes back to the PEI core.
EFI_STATUS EFIAPI EndOfPeiCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  const EFI_STATUS status = EndOfPeiCacheSetup();
  (void)UpdatePciWindowPcds();
  PublishResourceWindowHob();
  return status;
}
