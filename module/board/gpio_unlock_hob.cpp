#include "module/board/gpio_unlock_hob.h"

#include "module/board/pad_config.h"
#include "module/core/pei_services.h"

namespace {

// A group has a register index for every 32 pads it could hold, one more than it needs when its
// pad count is a multiple of 32: the entry layout is fixed by the count alone.
uint32_t EntriesOfGroup(const GpioGroupInfo& group) { return group.PadCount / 32u + 1; }

PadUnlockEntry* HobEntries(EFI_HOB_GUID_TYPE* hob, uint32_t* count) {
  *count = PadUnlockEntryCount(hob->Header.HobLength);
  return reinterpret_cast<PadUnlockEntry*>(reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset);
}

}  // namespace

uint32_t UnlockEntryNumber(uint32_t groupIndex, uint32_t registerIndex) {
  const GpioGroupTableView table = GpioGroupTable();
  uint32_t number = registerIndex;
  for (uint32_t j = 0; j < groupIndex && j < table.Count; ++j) number += EntriesOfGroup(table.Groups[j]);
  return number;
}

uint32_t UnlockEntryTotal() {
  const GpioGroupTableView table = GpioGroupTable();
  uint32_t total = 0;
  for (uint32_t j = 0; j < table.Count; ++j) total += EntriesOfGroup(table.Groups[j]);
  return total;
}

const PadUnlockEntry* FindUnlockEntry(uint32_t group, uint32_t registerIndex) {
  EFI_HOB_GUID_TYPE* hob = FindGuidHob(&GpioUnlockHobGuid);
  if (hob == nullptr) return nullptr;
  uint32_t count = 0;
  const PadUnlockEntry* entries = HobEntries(hob, &count);
  const uint32_t number = UnlockEntryNumber(GroupIndex(group), registerIndex);
  return number < count ? &entries[number] : nullptr;
}

EFI_STATUS RecordPadUnlock(PadRef pad, uint32_t lockCode) {
  const bool configUnlock = (lockCode & LockCodeConfigPart) == LockCodeConfigUnlock;
  const bool outputUnlock = (lockCode & LockCodeOutputPart) == LockCodeOutputUnlock;
  // A code that only locks, or keeps the default, has nothing to record; the HOB comes into being
  // with the first pad that must stay unlocked.
  if (!configUnlock && !outputUnlock) return EFI_SUCCESS;

  EFI_HOB_GUID_TYPE* hob = FindGuidHob(&GpioUnlockHobGuid);
  if (hob == nullptr) {
    const uint32_t total = UnlockEntryTotal();
    void* data = total == 0 ? nullptr : AddGuidHob(&GpioUnlockHobGuid, total * sizeof(PadUnlockEntry));
    if (data == nullptr) return EFI_NOT_FOUND;
    ZeroBytes(data, total * sizeof(PadUnlockEntry));
    hob = reinterpret_cast<EFI_HOB_GUID_TYPE*>(static_cast<uint8_t*>(data) - GuidHobDataOffset);
  }

  uint32_t count = 0;
  PadUnlockEntry* entries = HobEntries(hob, &count);
  const uint32_t number = UnlockEntryNumber(GroupIndex(PadGroup(pad)), PadRegisterIndex(pad));
  if (number >= count) return EFI_INVALID_PARAMETER;
  if (configUnlock) entries[number].ConfigUnlockMask |= PadBit(pad);
  if (outputUnlock) entries[number].OutputUnlockMask |= PadBit(pad);
  return EFI_SUCCESS;
}
