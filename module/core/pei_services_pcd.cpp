// Dynamic settings. Both PCD PPIs are installed before the module runs, so their absence is not
// looked for; each access locates the PPI anew.
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

const PCD_PPI* GetPcdPpi() {
  void* ppi = nullptr;
  (void)LocatePpi(&PcdPpiGuid, &ppi);
  return static_cast<const PCD_PPI*>(ppi);
}

const EFI_PEI_PCD_PPI* GetPiPcdPpi() {
  void* ppi = nullptr;
  (void)LocatePpi(&PiPcdPpiGuid, &ppi);
  return static_cast<const EFI_PEI_PCD_PPI*>(ppi);
}

uint64_t PcdSet64Value(UINTN token, uint64_t value) {
  (void)GetPcdPpi()->Set64(token, value);
  return value;
}
