/*
 * Maps the request kind onto one of three EC operations and returns its status; command and data
 * are cut to their low byte, and an unknown kind touches no port.
 */
#include "module/controllers/ec_service.h"

#include "module/controllers/ec_access.h"

static_assert(sizeof(EcServiceRoutine) == 4, "the block holds the routine's address in 32 bits");

EFI_STATUS EFIAPI EcCommandService(uint32_t kind, uint32_t command, uint32_t data, uint8_t* result) {
  switch (kind) {
    case EcServiceSendCommand:
      return EcSendCommand(static_cast<uint8_t>(command));
    case EcServiceWriteData:
      return EcWriteData(static_cast<uint8_t>(data));
    case EcServiceReadData:
      return EcReadData(result);
  }
  return EFI_DEVICE_ERROR;
}
