/*
 * Turns variable MTRR pairs into slots of base, length and type, lays such slots onto a range
 * list, and refits them to a new list of entries. A slot keeps its index throughout, so slot i
 * still stands for register pair i when modified[i] reports a change. Length 0 marks a free slot,
 * which the laying step skips and the merge may fill.
 */
#include "module/cache/variable_slots.h"

#include "module/cache/mtrr_registers.h"
#include "module/cache/set_range_type.h"
#include "module/core/hw_access.h"

void ReadVariableMtrrs(const MtrrImage* image, UINTN count, VariableMtrrPair* pairs) {
  for (UINTN i = 0; i < count; ++i) {
    if (image != nullptr) {
      pairs[i] = image->Variable[i];
    } else {
      pairs[i] = VariableMtrrPair{ReadMsr(VariableBaseMsr(i)), ReadMsr(VariableMaskMsr(i))};
    }
  }
}

void VariableMtrrsToRanges(const VariableMtrrPair* pairs, UINTN count, const AddressMasks& masks,
                           CacheRange* slots) {
  for (UINTN i = 0; i < MaxVariableMtrrs; ++i) slots[i] = CacheRange{0, 0, CacheUncacheable};
  for (UINTN i = 0; i < count; ++i) {
    if ((pairs[i].Mask & MtrrVariableValid) == 0) continue;
    // The clear address bits of the mask give the size: with ValidBitsMask 0x7FFFFFFFFF and a
    // masked value of 0x7FC0000000, the inverse is 0x3FFFFFFF and the length 0x40000000.
    slots[i] = CacheRange{pairs[i].Base & masks.ValidAddressMask,
                          (masks.ValidBitsMask & ~(pairs[i].Mask & masks.ValidAddressMask)) + 1,
                          static_cast<CacheType>(pairs[i].Base & MtrrVariableTypeMask)};
  }
}

namespace {

bool InPass(UINTN pass, uint32_t type) {
  switch (pass) {
    case 0:
      return type == CacheWriteBack;
    case 1:
      return type != CacheWriteBack && type != CacheUncacheable;
    default:
      return type == CacheUncacheable;
  }
}

}  // namespace

EFI_STATUS ApplyVariableMtrrs(const CacheRange* slots, UINTN count, CacheRange* ranges, UINTN* rangeCount) {
  for (UINTN pass = 0; pass < 3; ++pass) {
    for (UINTN i = 0; i < count; ++i) {
      if (slots[i].Length == 0 || !InPass(pass, slots[i].Type)) continue;
      // A slot already in force, or one that reaches outside the address space (a mask the
      // processor would not have been given), changes nothing.
      const EFI_STATUS status =
          SetRangeType(ranges, WorkingRangeCapacity, rangeCount, slots[i].Base, slots[i].Length, slots[i].Type);
      if (status == EFI_OUT_OF_RESOURCES) return status;
    }
  }
  return EFI_SUCCESS;
}

void MergeVariableMtrrs(CacheRange* slots, UINTN count, CacheRange* entries, UINTN entryCount, BOOLEAN* modified) {
  for (UINTN i = 0; i < count; ++i) {
    modified[i] = FALSE;
    if (slots[i].Length == 0) continue;
    UINTN match = 0;
    while (match < entryCount && !(entries[match].Base == slots[i].Base && entries[match].Length == slots[i].Length &&
                                   entries[match].Type == slots[i].Type)) {
      ++match;
    }
    if (match == entryCount) {
      // The emptied slot is free for the second loop; modified stays TRUE even when no entry
      // refills it.
      slots[i].Length = 0;
      modified[i] = TRUE;
    } else {
      // The second loop skips this entry, and a later duplicate of the slot finds no match and is
      // emptied.
      entries[match].Length = 0;  // already in place
    }
  }

  UINTN cursor = 0;
  for (UINTN e = 0; e < entryCount; ++e) {
    if (entries[e].Length == 0) continue;
    while (cursor < count && slots[cursor].Length != 0) ++cursor;
    if (cursor == count) return;  // more entries than slots: the caller checks before the merge
    // The cursor need not advance here: the slot now has a length, so the search above steps past
    // it.
    slots[cursor] = entries[e];
    modified[cursor] = TRUE;
  }
}
