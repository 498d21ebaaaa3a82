#include "module/controllers/ec_service.h"

#include "module/controllers/ec_access.h"

static_assert(sizeof(EcServiceRoutine) == 4, "the block holds the routine's address in 32 bits");

#ifdef PEISIM_UNUSED_FUNCTION_PROBE
// Called by nothing: it moves the routine below, whose address the silicon code receives, and
// all code laid out after it, and changes nothing the module does, so the two-builds test can
// hold the reports of both builds to being the same.
uint32_t UnusedFunctionProbe(const uint8_t* bytes, uint32_t count) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum = sum * 31 + bytes[i];
  return sum;
}
#endif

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
