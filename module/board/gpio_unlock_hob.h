// The record of pads that stay unlocked (GpioUnlockHob): filled while pads are set up, read when
// every pad is locked and by the later boot phases.
#pragma once

#include "module/board/gpio_groups.h"
#include "module/pi/gpio_unlock_hob.h"

// Entry number of a group index and register index in the HOB of the current group table.
uint32_t UnlockEntryNumber(uint32_t groupIndex, uint32_t registerIndex);
// Entries the HOB has for the current group table.
uint32_t UnlockEntryTotal();

// The entry of a group value and register index, or null when there is no HOB or the HOB has no
// such entry.
const PadUnlockEntry* FindUnlockEntry(uint32_t group, uint32_t registerIndex);

// Records the unlock parts of a lock code (0x3 configuration, 0xC output) for the pad, creating
// the HOB zero-filled at the first code that asks for an unlock. EFI_NOT_FOUND when the HOB cannot
// be created, EFI_INVALID_PARAMETER when it has no entry for the pad.
[[nodiscard]] EFI_STATUS RecordPadUnlock(PadRef pad, uint32_t lockCode);
