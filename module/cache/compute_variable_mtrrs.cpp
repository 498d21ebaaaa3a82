#include "module/cache/compute_variable_mtrrs.h"

#include "module/cache/alignment.h"
#include "module/cache/block_mtrrs.h"
#include "module/cache/mtrr_list.h"
#include "module/cache/range_types.h"

namespace {

// Neighbours of one type are one span to the processor. Left apart, each would be cut into its
// own aligned pieces at a boundary that means nothing, and every piece costs an MTRR. SetRangeType
// leaves such neighbours when a span starts or ends inside a range of its own type.
UINTN MergeSameTypeNeighbours(CacheRange* ranges, UINTN count) {
  UINTN merged = 0;
  for (UINTN i = 0; i < count; ++i) {
    if (merged != 0 && ranges[merged - 1].Type == ranges[i].Type &&
        CacheRangeEnd(ranges[merged - 1]) == ranges[i].Base) {
      ranges[merged - 1].Length += ranges[i].Length;
    } else {
      ranges[merged++] = ranges[i];
    }
  }
  return merged;
}

}  // namespace

EFI_STATUS ComputeVariableMtrrs(CacheType defaultType, uint64_t topAlignment, CacheRange* ranges, UINTN count,
                                void* scratch, UINTN* scratchSize, CacheRange* mtrrs, UINTN capacity,
                                UINTN* mtrrCount) {
  *mtrrCount = 0;
  count = MergeSameTypeNeighbours(ranges, count);
  const MtrrList output{mtrrs, capacity, mtrrCount};
  UINTN largestNeed = 0;
  UINTN index = 0;

  while (index < count) {
    uint64_t base0 = ranges[index].Base;

    // Aligned pieces that fit inside one range need no search: one MTRR each, none for the default.
    while (index < count) {
      const uint64_t end = CacheRangeEnd(ranges[index]);
      uint64_t alignment = BiggestAlignment(base0, topAlignment);
      // The room left, not base0 + alignment: the top of the space is aligned to the whole space,
      // and at a top of 2^63 that sum wraps to 0 and the walk starts over from address 0.
      while (alignment <= end - base0) {
        if (largestNeed <= *scratchSize && ranges[index].Type != defaultType) {
          const EFI_STATUS status = AppendVariableMtrr(output, base0, alignment, ranges[index].Type);
          if (EFI_ERROR(status)) return status;
        }
        base0 += alignment;
        alignment = BiggestAlignment(base0, topAlignment);
      }
      ranges[index].Length -= base0 - ranges[index].Base;
      ranges[index].Base = base0;
      if (ranges[index].Length != 0) break;
      ++index;
    }
    if (index == count) break;

    // The block: as far as the types may overlap, and no further than the alignment of its start,
    // so that a covering MTRR could span all of it.
    const CacheTypeSet compatible = CompatibleTypes(ranges, count, index);
    UINTN end = index;
    while (end + 1 < count && CacheTypeInSet(compatible, ranges[end + 1].Type)) ++end;
    const uint64_t alignment = BiggestAlignment(base0, topAlignment);
    const uint64_t reach = LargestPowerOfTwoNotAbove(CacheRangeEnd(ranges[end]) - base0);
    const uint64_t base1 = base0 + (alignment < reach ? alignment : reach);

    end = index;
    while (end + 1 < count && base1 > ranges[end + 1].Base) ++end;
    const uint64_t fullLength = ranges[end].Length;
    ranges[end].Length = base1 - ranges[end].Base;

    UINTN need = *scratchSize;
    const EFI_STATUS status =
        ComputeBlockMtrrs(defaultType, topAlignment, &ranges[index], end - index + 1, scratch, &need, output);
    if (status == EFI_BUFFER_TOO_SMALL) {
      if (need > largestNeed) largestNeed = need;
    } else if (EFI_ERROR(status)) {
      return status;
    }

    if (fullLength != ranges[end].Length) {
      ranges[end] = CacheRange{base1, fullLength - ranges[end].Length, ranges[end].Type};
      index = end;
    } else {
      index = end + 1;
    }
  }

  if (*scratchSize < largestNeed) {
    *scratchSize = largestNeed;
    return EFI_BUFFER_TOO_SMALL;
  }
  return EFI_SUCCESS;
}
