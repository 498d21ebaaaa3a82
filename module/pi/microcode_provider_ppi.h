// MicrocodeProviderPpi: another module's offer of a microcode update (a patch it chose or staged
// itself). Only its second member is called; it answers with the flash address of the update's
// header and a second value this module does not use.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"

struct MicrocodeProviderPpi {
  void* Reserved;
  EFI_STATUS(EFIAPI* GetPatch)(PeiServicesPtr services, uint32_t regionBase, uint32_t regionSize,
                               uint32_t* patchAddress, uint32_t* unused);
};
static_assert(offsetof(MicrocodeProviderPpi, GetPatch) == 4);

// The flash region the provider is asked to look in.
inline constexpr uint32_t MicrocodeProviderRegionBase = 0xFF111100;
inline constexpr uint32_t MicrocodeProviderRegionSize = 0x20000;
