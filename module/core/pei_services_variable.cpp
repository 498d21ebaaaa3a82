// Variables through the read-only variable PPI, located for every read.
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/variable_ppi.h"

EFI_STATUS GetVariable(const char16_t* name, const EFI_GUID* vendor, UINTN* size, void* data) {
  void* located = nullptr;
  if (EFI_ERROR(LocatePpi(&ReadOnlyVariable2PpiGuid, &located)) || located == nullptr) return EFI_NOT_FOUND;
  const auto* ppi = static_cast<const EFI_PEI_READ_ONLY_VARIABLE2_PPI*>(located);
  return ppi->GetVariable(ppi, name, vendor, nullptr, size, data);
}
