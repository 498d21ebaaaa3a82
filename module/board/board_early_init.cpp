#include "module/board/board_early_init.h"

#include "module/board/gpio_pads.h"
#include "module/board/lock_all_pads.h"
#include "module/board/pch_identity.h"
#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

// Both variables into the caller's buffers, zero-filled first so that a shorter variable reads as
// zeros beyond its end; FALSE when either read fails. setupSize receives the bytes Setup holds.
bool ReadSetupAndPchSetup(uint8_t (&setup)[SetupReadSize], uint8_t (&pchSetup)[PchSetupReadSize], UINTN* setupSize) {
  ZeroBytes(pchSetup, sizeof(pchSetup));
  UINTN size = sizeof(pchSetup);
  if (EFI_ERROR(GetVariable(u"PchSetup", &PchSetupGuid, &size, pchSetup))) return false;
  ZeroBytes(setup, sizeof(setup));
  *setupSize = sizeof(setup);
  return !EFI_ERROR(GetVariable(u"Setup", &SetupGuid, setupSize, setup));
}

PadRef SetupListedPad(const uint8_t* record, UINTN i) {
  const uint32_t group = (static_cast<uint32_t>(GpioChipsetCode()) << 8) | record[PadListGroupIndexOffset + i];
  return PadRef{(group << 16) + record[PadListPadNumberOffset + i]};
}

// Pad i's group byte lies furthest into Setup of the two bytes that name it.
bool SetupHoldsPad(UINTN recordOffset, UINTN i, UINTN setupSize) {
  return recordOffset + PadListGroupIndexOffset + i < setupSize;
}

}  // namespace

EFI_STATUS BoardEarlyInit() {
  CopySetupByteToPcd();
  if (PcdGetBool(PcdApplySetupPadLists)) ConfigureSetupListedPads();
  return LockAllPads();
}

void CopySetupByteToPcd() {
  uint8_t setup[SetupReadSize];
  uint8_t pchSetup[PchSetupReadSize];
  UINTN setupSize = 0;
  if (!ReadSetupAndPchSetup(setup, pchSetup, &setupSize)) return;
  if (PciFunction20_3Present() && pchSetup[PchSetupPcd129GuardOffset] != 0) return;
  PcdSet8(PcdSetupByteCopy, setup[SetupPcd129SourceOffset]);
}

void ConfigureSetupListedPads() {
  uint8_t setup[SetupReadSize];
  uint8_t pchSetup[PchSetupReadSize];
  UINTN setupSize = 0;
  if (!ReadSetupAndPchSetup(setup, pchSetup, &setupSize)) return;
  for (UINTN k = 0; k < SetupPadLists; ++k) {
    const UINTN recordOffset = SetupPadListOffset + SetupPadListSize * k;
    const uint8_t* record = &setup[recordOffset];
    if (setup[SetupPadListEnableOffset + k] == 0 || record[PadListKindOffset] != PadListKindPads) continue;
    // The record has room for four pads; a larger count goes on with the same formulas into the
    // bytes that follow, as the setup menus lay the list out. Those bytes must be Setup's own: a
    // list stops at the first pad whose bytes lie past the variable's end, rather than take pads
    // from the zeros behind it.
    const UINTN count = record[PadListCountOffset];
    for (UINTN i = 0; i < count && SetupHoldsPad(recordOffset, i, setupSize); ++i)
      (void)ConfigurePad(SetupListedPad(record, i), SetupPadListConfig);
  }
}
