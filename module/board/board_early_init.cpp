#include "module/board/board_early_init.h"

#include "module/board/gpio_pads.h"
#include "module/board/lock_all_pads.h"
#include "module/board/pch_identity.h"
#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

// Both variables into the caller's buffers, zero-filled first so that a shorter variable reads as
// zeros beyond its end; FALSE when either read fails.
bool ReadSetupAndPchSetup(uint8_t (&setup)[SetupReadSize], uint8_t (&pchSetup)[PchSetupReadSize]) {
  ZeroBytes(pchSetup, sizeof(pchSetup));
  UINTN size = sizeof(pchSetup);
  if (EFI_ERROR(GetVariable(u"PchSetup", &PchSetupGuid, &size, pchSetup))) return false;
  ZeroBytes(setup, sizeof(setup));
  size = sizeof(setup);
  return !EFI_ERROR(GetVariable(u"Setup", &SetupGuid, &size, setup));
}

PadRef SetupListedPad(const uint8_t* record, UINTN i) {
  const uint32_t group = (static_cast<uint32_t>(GpioChipsetCode()) << 8) | record[PadListGroupIndexOffset + i];
  return (group << 16) + record[PadListPadNumberOffset + i];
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
  if (!ReadSetupAndPchSetup(setup, pchSetup)) return;
  if (PciFunction20_3Present() && pchSetup[PchSetupPcd129GuardOffset] != 0) return;
  PcdSet8(PcdSetupByteCopy, setup[SetupPcd129SourceOffset]);
}

void ConfigureSetupListedPads() {
  uint8_t setup[SetupReadSize];
  uint8_t pchSetup[PchSetupReadSize];
  if (!ReadSetupAndPchSetup(setup, pchSetup)) return;
  for (UINTN k = 0; k < SetupPadLists; ++k) {
    const uint8_t* record = &setup[SetupPadListOffset + SetupPadListSize * k];
    if (setup[SetupPadListEnableOffset + k] == 0 || record[PadListKindOffset] != PadListKindPads) continue;
    // The record holds four pads. A larger count would take pad numbers from the group bytes and
    // groups from bytes past the list, and make outputs of pads that no menu listed.
    UINTN count = record[PadListCountOffset];
    if (count > PadListCapacity) count = PadListCapacity;
    for (UINTN i = 0; i < count; ++i) (void)ConfigurePad(SetupListedPad(record, i), SetupPadListConfig);
  }
}
