/*
 * Moves single bytes to and from the EC by polling its status before each port access. No state is
 * kept between calls, and EcSendCommand throws away pending output, so a caller must read an
 * answer before it sends the next command.
 */
#include "module/controllers/ec_access.h"

#include "module/core/hw_access.h"

namespace {

uint8_t EcStatus() { return PortIn8(EcCommandPort); }

}  // namespace

EFI_STATUS EcSendCommand(uint8_t command) {
  // A byte the EC left from an earlier exchange would be taken for the answer to this command.
  uint8_t status = EcStatus();
  uint32_t counter = 0;
  while ((status & EcStatusOutputFull) != 0) {
    if (counter >= EcWaitLimit) return EFI_TIMEOUT;
    (void)MicroDelay(EcCommandWaitUs);
    (void)PortIn8(EcDataPort);
    status = EcStatus();
    counter += EcCommandWaitCount;
  }
  // A buffer that clears only on the last allowed wait still counts as a timeout: 13,108 waits
  // bring the counter to 131,080, past the limit of 131,072.
  if (counter >= EcWaitLimit) return EFI_TIMEOUT;

  counter = 0;
  while ((status & EcStatusInputFull) != 0) {
    if (counter >= EcWaitLimit) return EFI_TIMEOUT;
    (void)MicroDelay(EcCommandWaitUs);
    status = EcStatus();
    counter += EcCommandWaitCount;
  }
  if (counter >= EcWaitLimit) return EFI_TIMEOUT;

  PortOut8(EcCommandPort, command);
  return EFI_SUCCESS;
}

EFI_STATUS EcWriteData(uint8_t data) {
  uint32_t waits = 0;
  while ((EcStatus() & EcStatusInputFull) != 0) {
    if (waits >= EcWaitLimit) return EFI_DEVICE_ERROR;
    (void)MicroDelay(EcDataWaitUs);
    ++waits;
  }
  if (waits >= EcWaitLimit) return EFI_DEVICE_ERROR;
  PortOut8(EcDataPort, data);
  return EFI_SUCCESS;
}

EFI_STATUS EcReadData(uint8_t* data) {
  uint32_t waits = 0;
  // Reading waits for the opposite condition: the bit must become set.
  while ((EcStatus() & EcStatusOutputFull) == 0) {
    if (waits >= EcWaitLimit) return EFI_TIMEOUT;
    (void)MicroDelay(EcDataWaitUs);
    ++waits;
  }
  if (waits >= EcWaitLimit) return EFI_TIMEOUT;
  *data = PortIn8(EcDataPort);
  return EFI_SUCCESS;
}
