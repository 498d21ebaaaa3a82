#include "module/cache/set_range_type.h"

namespace {

// Overlap-safe move of whole entries: the tail of the list slides left or right in place.
void MoveRanges(CacheRange* ranges, UINTN target, UINTN source, UINTN count) {
  if (target < source) {
    for (UINTN i = 0; i < count; ++i) ranges[target + i] = ranges[source + i];
  } else if (target > source) {
    for (UINTN i = count; i > 0; --i) ranges[target + i - 1] = ranges[source + i - 1];
  }
}

}  // namespace

EFI_STATUS SetRangeType(CacheRange* ranges, UINTN capacity, UINTN* count, uint64_t base, uint64_t length,
                        CacheType type) {
  const UINTN total = *count;
  const uint64_t limit = base + length;
  if (length == 0 || limit < base) return EFI_INVALID_PARAMETER;

  UINTN start = total;
  UINTN end = total;
  uint64_t left = 0;
  uint64_t right = 0;
  for (UINTN i = 0; i < total; ++i) {
    const uint64_t rangeEnd = CacheRangeEnd(ranges[i]);
    if (start == total && ranges[i].Base <= base && base < rangeEnd) {
      start = i;
      left = base - ranges[i].Base;
    }
    if (ranges[i].Base < limit && limit <= rangeEnd) {
      end = i;
      right = rangeEnd - limit;
      break;
    }
  }
  // A span that leaves the list cannot be placed; the lists built here always cover the span.
  if (start == total || end == total || end < start) return EFI_INVALID_PARAMETER;

  if (start == end && ranges[start].Type == type) return EFI_ALREADY_STARTED;

  // The piece cut off at the end keeps its old type; read it before the move may overwrite it.
  const CacheType cutType = ranges[end].Type;

  if (start > 0 && left == 0 && ranges[start - 1].Type == type) {
    --start;
    base -= ranges[start].Length;
    length += ranges[start].Length;
  }
  if (end < total - 1 && right == 0 && ranges[end + 1].Type == type) {
    ++end;
    length += ranges[end].Length;
  }

  // Entries that disappear; negative when the change adds entries.
  const int32_t delta = static_cast<int32_t>(end - start) - 2 + (left == 0 ? 1 : 0) + (right == 0 ? 1 : 0);
  if (static_cast<int64_t>(total) - delta > static_cast<int64_t>(capacity)) return EFI_OUT_OF_RESOURCES;

  const UINTN tail = total - (end + 1);
  const UINTN tailTarget = static_cast<UINTN>(static_cast<int32_t>(end + 1) - delta);
  MoveRanges(ranges, tailTarget, end + 1, tail);
  *count = static_cast<UINTN>(static_cast<int32_t>(total) - delta);

  if (left != 0) {
    ranges[start].Length = left;
    ++start;
  }
  if (right != 0) {
    ranges[static_cast<UINTN>(static_cast<int32_t>(end) - delta)] = CacheRange{base + length, right, cutType};
  }
  ranges[start] = CacheRange{base, length, type};
  return EFI_SUCCESS;
}
