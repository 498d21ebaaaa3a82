// FlashRegionPpi, installed by the flash module: its ninth member gives the base (an offset in the
// flash part, not a processor address) and the size of one flash region by its number, as the flash
// descriptor numbers them (0 the descriptor, 1 the BIOS region, ...).
#pragma once

#include "module/pi/efi_types.h"

struct FlashRegionInterface {
  void* Members[8];
  EFI_STATUS(EFIAPI* GetRegion)(const FlashRegionInterface* self, uint32_t region, uint32_t* base, uint32_t* size);
};
static_assert(offsetof(FlashRegionInterface, GetRegion) == 0x20);

inline constexpr uint32_t FlashRegionBios = 1;
