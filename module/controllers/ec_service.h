// The EC service routine whose address the module gives the silicon code (module/pi/ec_service.h):
// the silicon code talks to the EC only through it.
#pragma once

#include "module/pi/ec_service.h"

EFI_STATUS EFIAPI EcCommandService(uint32_t kind, uint32_t command, uint32_t data, uint8_t* result);
