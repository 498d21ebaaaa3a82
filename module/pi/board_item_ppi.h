// The PPI 8283427A-70E9-4B71-9B16-A619EB5AA7FF of another board module, as far as the board policy
// calls it: its fourth member answers one item of that module into the caller's result buffer. What
// an item stands for is that module's business; the module asks item 0x3D for one byte.
#pragma once

#include "module/pi/pei_services_table.h"

struct BoardItemInterface {
  void* Members[3];
  EFI_STATUS(EFIAPI* ReadItem)(PeiServicesPtr services, const BoardItemInterface* self, uint32_t item,
                               uint32_t first, uint32_t second, uint8_t* result, uint32_t resultSize);
};
static_assert(offsetof(BoardItemInterface, ReadItem) == 0x0C);
