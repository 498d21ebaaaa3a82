/*
 * Performs one mailbox exchange by polling: load the write buffer, write the command, wait for the
 * busy bit to drop, then copy the answer out.
 */
#include "module/controllers/pmc_ipc.h"

#include "module/core/hw_access.h"

EFI_STATUS PmcIpcCommand(uint32_t subCommand, const uint32_t (&writeBuffer)[PmcIpcBufferWords],
                         uint32_t* readBuffer) {
  for (UINTN word = 0; word < PmcIpcBufferWords; ++word)
    MemWrite32(PmcIpcWriteBuffer + 4 * word, writeBuffer[word]);
  // Written after the data words, which belong to this request. The mask keeps the sub-command
  // inside bits 12-15, clear of the size above them: sub-command 6 gives 0x000460A6.
  MemWrite32(PmcIpcCommandRegister, PmcIpcCrashLogCommand | ((subCommand & 0xF) << PmcIpcSubCommandShift));

  EFI_STATUS status = EFI_SUCCESS;
  uint32_t waits = 0;
  uint32_t ipcStatus = MemRead32(PmcIpcStatusRegister);
  while ((ipcStatus & PmcIpcStatusBusy) != 0) {
    if (waits > PmcIpcMaxWaits) {
      status = EFI_TIMEOUT;
      break;
    }
    (void)MicroDelay(PmcIpcWaitMicroseconds);
    ++waits;
    ipcStatus = MemRead32(PmcIpcStatusRegister);
  }
  // The error bit outranks a timeout: a PMC that flagged the command has refused it for good.
  if ((ipcStatus & PmcIpcStatusError) != 0) return EFI_DEVICE_ERROR;
  if (EFI_ERROR(status)) return status;

  if (readBuffer != nullptr)
    for (UINTN word = 0; word < PmcIpcBufferWords; ++word) readBuffer[word] = MemRead32(PmcIpcReadBuffer + 4 * word);
  return EFI_SUCCESS;
}
