#include "module/core/entry/callbacks.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

// Tells the modules that wait for it that the processor services are there. The descriptor lives
// in pool because the PEI core keeps pointing at it for the rest of PEI.
EFI_STATUS EFIAPI MpServicesCallback(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR*, void*) {
  auto* descriptor = static_cast<EFI_PEI_PPI_DESCRIPTOR*>(AllocateZeroedPool(sizeof(EFI_PEI_PPI_DESCRIPTOR)));
  if (descriptor == nullptr) return EFI_OUT_OF_RESOURCES;

  descriptor->Flags = EFI_PEI_PPI_DESCRIPTOR_PPI | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
  descriptor->Guid = &MpReadySignalPpiGuid;
  descriptor->Ppi = nullptr;
  return InstallPpi(descriptor);
}
