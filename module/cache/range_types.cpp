/*
 * Both functions walk a range list forward once and answer with a set of types.
 */
#include "module/cache/range_types.h"

uint32_t CountTypes(const CacheRange* ranges, UINTN count, uint64_t base, uint64_t length, CacheTypeSet* set) {
  uint32_t types = 0;
  CacheTypeSet found = 0;
  for (UINTN i = 0; i < count && length != 0; ++i) {
    const uint64_t end = CacheRangeEnd(ranges[i]);
    if (base < ranges[i].Base || base >= end) continue;
    if (!CacheTypeInSet(found, ranges[i].Type)) {
      found = static_cast<CacheTypeSet>(found | CacheTypeBit(ranges[i].Type));
      ++types;
    }
    if (base + length <= end) break;
    // Length is cut before base moves because it needs the old base: base 0, length 0x3000 and a
    // range ending at 0x1000 leave 0x2000 bytes from 0x1000.
    length -= end - base;
    base = end;
  }
  *set = found;
  return types;
}

CacheTypeSet CompatibleTypes(const CacheRange* ranges, UINTN count, UINTN index) {
  for (UINTN i = index; i < count; ++i) {
    switch (ranges[i].Type) {
      case CacheUncacheable:
        // UC fits into every block, so leading UC ranges decide nothing; the first other type
        // does.
        continue;
      case CacheWriteThrough:
      case CacheWriteBack:
        return CacheTypeBit(CacheUncacheable) | CacheTypeBit(CacheWriteThrough) | CacheTypeBit(CacheWriteBack);
      case CacheWriteCombining:
      case CacheWriteProtected:
        return static_cast<CacheTypeSet>(CacheTypeBit(CacheUncacheable) | CacheTypeBit(ranges[i].Type));
      default:
        return 0;
    }
  }
  return CacheTypeBit(CacheUncacheable);
}
