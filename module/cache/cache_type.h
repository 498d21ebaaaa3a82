// Memory types as the MTRRs encode them, and the small type sets the calculation reasons with.
#pragma once

#include <cstdint>

// The MTRR memory-type encodings. Codes 2, 3 and 7 are reserved by the processor; they can still
// turn up in a request or in a register image, so the type is an open 32-bit code, not a closed set.
enum CacheType : uint32_t {
  CacheUncacheable = 0,
  CacheWriteCombining = 1,
  CacheWriteThrough = 4,
  CacheWriteProtected = 5,
  CacheWriteBack = 6,
};

// Bit t stands for type t. Codes above 7 have no bit: no register can hold them, and giving them
// none keeps a stray code from shifting past the set.
using CacheTypeSet = uint8_t;

constexpr CacheTypeSet CacheTypeBit(uint32_t type) {
  return type < 8 ? static_cast<CacheTypeSet>(1u << type) : CacheTypeSet{0};
}

constexpr bool CacheTypeInSet(CacheTypeSet set, uint32_t type) { return (set & CacheTypeBit(type)) != 0; }

// The type that loses under MTRR precedence among the sets that occur ({UC, WT, WB} and {UC, t}):
// the highest code present, 7 for an empty set.
constexpr uint32_t LowestPrecedenceType(CacheTypeSet set) {
  for (uint32_t type = 7; type > 0; --type) {
    if (CacheTypeInSet(set, type)) return type;
  }
  return CacheTypeInSet(set, 0) ? 0 : 7;
}

// True for the five codes that a processor accepts in an MTRR.
constexpr bool IsValidCacheType(uint32_t type) {
  return type == CacheUncacheable || type == CacheWriteCombining || type == CacheWriteThrough ||
         type == CacheWriteProtected || type == CacheWriteBack;
}
