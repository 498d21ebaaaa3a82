#include "module/board/lock_all_pads.h"

#include "module/board/gpio_groups.h"
#include "module/board/gpio_locks.h"
#include "module/board/gpio_unlock_hob.h"
#include "module/board/pch_identity.h"

EFI_STATUS LockAllPads() {
  const uint32_t last = LastGroupValue();
  for (uint32_t group = static_cast<uint32_t>(GpioChipsetCode()) << 8; group <= last; ++group) {
    // Lock bits are only ever added: a pad that is already locked stays so even when the HOB lists
    // it, and the bits past the group's last pad are set with the rest.
    for (uint32_t r = 0; r <= PadsInGroup(group) / 32; ++r) {
      const PadUnlockEntry* entry = FindUnlockEntry(group, r);
      const uint32_t configUnlock = entry != nullptr ? entry->ConfigUnlockMask : 0;
      const uint32_t outputUnlock = entry != nullptr ? entry->OutputUnlockMask : 0;
      EFI_STATUS status = LockBits(group, r, ~configUnlock);
      if (EFI_ERROR(status)) return status;
      status = LockOutputBits(group, r, ~outputUnlock);
      if (EFI_ERROR(status)) return status;
    }
  }
  return EFI_SUCCESS;
}
