/*
 * Count is a pointer, so the append advances the caller's counter although list is const.
 */
#include "module/cache/mtrr_list.h"

EFI_STATUS AppendVariableMtrr(const MtrrList& list, uint64_t base, uint64_t length, uint32_t type) {
  if (*list.Count == list.Capacity) return EFI_OUT_OF_RESOURCES;
  list.Entries[*list.Count] = CacheRange{base, length, static_cast<CacheType>(type)};
  ++*list.Count;
  return EFI_SUCCESS;
}
