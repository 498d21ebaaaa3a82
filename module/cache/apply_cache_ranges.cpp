/*
 * Turns a list of cache-type requests into MTRR values and puts them either in an MtrrImage or in
 * the processor's registers. The requests are checked first; then the parts above 1 MiB are worked
 * into the variable MTRRs and the parts below it into the fixed ones, all in local arrays. Writing
 * starts only after both calculations have succeeded, so an error leaves the image and the
 * registers as they were. Register writes are bracketed by BeginMtrrUpdate and
 * EndMtrrUpdateAndEnable, which run only when some register has to change.
 */
#include "module/cache/apply_cache_ranges.h"

#include <bit>

#include "module/cache/compute_variable_mtrrs.h"
#include "module/cache/fixed_range.h"
#include "module/cache/mtrr_capability.h"
#include "module/cache/mtrr_registers.h"
#include "module/cache/mtrr_update.h"
#include "module/cache/set_range_type.h"
#include "module/cache/variable_slots.h"
#include "module/core/hw_access.h"

namespace {

EFI_STATUS CheckRequests(const CacheRange* requests, UINTN count, const AddressMasks& masks, bool* aboveFixed) {
  *aboveFixed = false;
  for (UINTN i = 0; i < count; ++i) {
    const CacheRange& r = requests[i];
    const uint64_t end = r.Base + r.Length;
    if (r.Length == 0) return EFI_INVALID_PARAMETER;
    if ((r.Base & ~masks.ValidAddressMask) != 0) return EFI_UNSUPPORTED;
    if (end < r.Base) return EFI_UNSUPPORTED;  // a length that wraps would pass the bit tests
    // The end is exclusive, so a range that reaches the top of the address space ends one past the
    // last valid address: with 36 address bits, 0x1000000000 is accepted although that bit is
    // outside the mask.
    if ((end & ~masks.ValidAddressMask) != 0 && end != masks.ValidBitsMask + 1) return EFI_UNSUPPORTED;
    if (!IsValidCacheType(r.Type)) return EFI_INVALID_PARAMETER;
    if (end > FixedRangeLimit) *aboveFixed = true;
  }
  return EFI_SUCCESS;
}

// The variable part: recomputes the whole set from the slots in force plus the requests and
// merges the result into the slots. *changed tells whether any slot needs writing.
EFI_STATUS ComputeVariableSlots(const MtrrImage* image, void* scratch, UINTN* scratchSize, const CacheRange* requests,
                                UINTN requestCount, const AddressMasks& masks, UINTN vcnt, CacheRange* slots,
                                BOOLEAN* modified) {
  VariableMtrrPair pairs[MaxVariableMtrrs];
  ReadVariableMtrrs(image, vcnt, pairs);
  VariableMtrrsToRanges(pairs, vcnt, masks, slots);
  const uint64_t defaultTypeRegister = image != nullptr ? image->DefaultType : ReadMsr(MtrrDefaultTypeMsr);
  const auto defaultType = static_cast<CacheType>(defaultTypeRegister & MtrrDefaultTypeMask);

  CacheRange ranges[WorkingRangeCapacity];
  UINTN rangeCount = 1;
  // The working map starts as the whole address space in the default type. The slots in force are
  // laid over it, so an address that no slot covers keeps the default.
  ranges[0] = CacheRange{0, masks.ValidBitsMask + 1, defaultType};
  EFI_STATUS status = ApplyVariableMtrrs(slots, vcnt, ranges, &rangeCount);
  if (EFI_ERROR(status)) return status;
  // The fixed ranges decide below 1 MiB; marking it UC lets the calculation absorb it into a
  // larger block or drop it, instead of working around whatever type it happened to have.
  (void)SetRangeType(ranges, WorkingRangeCapacity, &rangeCount, 0, FixedRangeLimit, CacheUncacheable);

  bool changed = false;
  for (UINTN i = 0; i < requestCount; ++i) {
    uint64_t base = requests[i].Base;
    uint64_t length = requests[i].Length;
    // Only the part above 1 MiB counts here: base 0xC0000 with length 0x80000 becomes 0x40000
    // bytes from 0x100000. The sum cannot wrap, since CheckRequests has refused such lengths.
    if (base < FixedRangeLimit) {
      if (base + length <= FixedRangeLimit) continue;
      length -= FixedRangeLimit - base;
      base = FixedRangeLimit;
    }
    status = SetRangeType(ranges, WorkingRangeCapacity, &rangeCount, base, length, requests[i].Type);
    if (status == EFI_ALREADY_STARTED) continue;
    if (EFI_ERROR(status)) return status;
    changed = true;
  }
  // When no request altered the map, the modified flags stay false and no variable MTRR is
  // rewritten.
  if (!changed) return EFI_SUCCESS;

  // One entry more than there are slots, because a block for the first megabyte may be dropped
  // below; vcnt + 1 results can then still fit.
  CacheRange entries[MaxVariableMtrrs + 1];
  UINTN entryCount = 0;
  // The highest power of two inside the address space: 2^35 with 36 address bits.
  const uint64_t topAlignment = uint64_t{1} << (std::bit_width(masks.ValidBitsMask) - 1);
  status = ComputeVariableMtrrs(defaultType, topAlignment, ranges, rangeCount, scratch, scratchSize, entries, vcnt + 1,
                                &entryCount);
  if (EFI_ERROR(status)) return status;

  // The first megabyte, when it came out as a block of its own, is the fixed ranges' business.
  for (UINTN i = 0; i < entryCount; ++i) {
    if (entries[i].Base == 0 && entries[i].Length == FixedRangeLimit) {
      for (UINTN k = i + 1; k < entryCount; ++k) entries[k - 1] = entries[k];
      --entryCount;
      break;
    }
  }
  if (entryCount > vcnt) return EFI_OUT_OF_RESOURCES;
  MergeVariableMtrrs(slots, vcnt, entries, entryCount, modified);
  return EFI_SUCCESS;
}

// Gathers for each fixed MTRR the bits to clear and the bits to set, so that the caller can change
// it in one step however many requests touch it.
EFI_STATUS ComputeFixedMasks(const CacheRange* requests, UINTN count, uint64_t* clear, uint64_t* bits) {
  for (UINTN i = 0; i < FixedMtrrCount; ++i) clear[i] = bits[i] = 0;
  for (UINTN i = 0; i < count; ++i) {
    uint64_t base = requests[i].Base;
    uint64_t length = requests[i].Length;
    if (base >= FixedRangeLimit) continue;
    UINTN last = NoFixedRow;
    while (length != 0 && base < FixedRangeLimit) {
      uint64_t rowClear = 0;
      uint64_t rowBits = 0;
      const EFI_STATUS status = ProgramFixedRange(requests[i].Type, &base, &length, &last, &rowClear, &rowBits);
      if (EFI_ERROR(status)) return status;
      clear[last] |= rowClear;
      // Where two requests cover the same part of a register, the later one wins: its field is
      // emptied before its type goes in.
      bits[last] = (bits[last] & ~rowClear) | rowBits;
    }
  }
  return EFI_SUCCESS;
}

// The mask form needs a power-of-two length. With 36 address bits, 0x10000000 bytes give the mask
// 0xFF0000000 plus the valid bit. An empty slot becomes two zeros, which leaves the valid bit off
// and the MTRR unused.
VariableMtrrPair SlotToPair(const CacheRange& slot, const AddressMasks& masks) {
  if (slot.Length == 0) return VariableMtrrPair{0, 0};
  return VariableMtrrPair{(slot.Base & masks.ValidAddressMask) | slot.Type,
                          (~(slot.Length - 1) & masks.ValidAddressMask) | MtrrVariableValid};
}

}  // namespace

EFI_STATUS ApplyCacheRanges(MtrrImage* image, void* scratch, UINTN* scratchSize, const CacheRange* requests,
                            UINTN requestCount) {
  const AddressMasks masks = ComputeAddressMasks();
  BOOLEAN modified[MaxVariableMtrrs] = {};
  CacheRange slots[MaxVariableMtrrs];
  // Stays 0 when no request reaches above 1 MiB, so the variable loop further down has nothing to
  // do.
  UINTN vcnt = 0;

  if (!MtrrsSupported()) return EFI_UNSUPPORTED;
  bool aboveFixed = false;
  EFI_STATUS status = CheckRequests(requests, requestCount, masks, &aboveFixed);
  if (EFI_ERROR(status)) return status;

  if (aboveFixed) {
    vcnt = VariableMtrrCount();
    status = ComputeVariableSlots(image, scratch, scratchSize, requests, requestCount, masks, vcnt, slots, modified);
    if (EFI_ERROR(status)) return status;
  }

  uint64_t clear[FixedMtrrCount];
  uint64_t bits[FixedMtrrCount];
  status = ComputeFixedMasks(requests, requestCount, clear, bits);
  if (EFI_ERROR(status)) return status;

  // Nothing has been written so far; from here on nothing fails.
  CacheControlState state{};
  bool updating = false;
  for (UINTN i = 0; i < FixedMtrrCount; ++i) {
    if (clear[i] == 0) continue;
    if (image != nullptr) {
      image->Fixed[i] = (image->Fixed[i] & ~clear[i]) | bits[i];
      continue;
    }
    // The update begins once, before the first register write, and stays open through the variable
    // loop.
    if (!updating) {
      BeginMtrrUpdate(&state);
      updating = true;
    }
    // The old value is read back so that the parts of the register outside the requests keep their
    // types.
    WriteMsr(FixedMtrrTable[i].Msr, (ReadMsr(FixedMtrrTable[i].Msr) & ~clear[i]) | bits[i]);
  }

  for (UINTN i = 0; i < vcnt; ++i) {
    if (!modified[i]) continue;
    const VariableMtrrPair pair = SlotToPair(slots[i], masks);
    if (image != nullptr) {
      image->Variable[i] = pair;
      continue;
    }
    if (!updating) {
      BeginMtrrUpdate(&state);
      updating = true;
    }
    WriteMsr(VariableBaseMsr(i), pair.Base);
    WriteMsr(VariableMaskMsr(i), pair.Mask);
  }

  if (image != nullptr) {
    // The image gets both enable bits even when no entry changed, whereas the registers are left
    // alone unless an update was begun.
    image->DefaultType |= MtrrDefaultFixedEnable | MtrrDefaultEnable;
  } else if (updating) {
    EndMtrrUpdateAndEnable(&state);
  }
  return EFI_SUCCESS;
}

EFI_STATUS SetRangeCacheType(MtrrImage* image, CacheType type, uint64_t base, uint64_t length) {
  // uint64_t elements keep the vertices of the calculation aligned.
  uint64_t scratch[CacheRequestScratchSize / sizeof(uint64_t)];
  // Counted in bytes, unlike the array above, and held in a variable because ApplyCacheRanges
  // takes its address.
  UINTN scratchSize = CacheRequestScratchSize;
  const CacheRange request{base, length, type};
  return ApplyCacheRanges(image, scratch, &scratchSize, &request, 1);
}
