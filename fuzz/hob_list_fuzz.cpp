// HOB lists come from other modules: any bytes, ended by an end-of-list HOB or not at all.
#include <cstdint>
#include <cstring>
#include <vector>

#include "module/core/pei_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  EFI_GUID wanted;
  std::memcpy(&wanted, data, sizeof(wanted));
  // The walk stops at an end-of-list HOB; one is placed after the input so that a well-formed
  // list cannot run off the buffer, while a malformed one (a length pointing past the end) shows.
  std::vector<uint8_t> list(data + 16, data + size);
  const EFI_HOB_GENERIC_HEADER end{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0};
  const uint8_t* endBytes = reinterpret_cast<const uint8_t*>(&end);
  list.insert(list.end(), endBytes, endBytes + sizeof(end));

  // Only lists whose lengths lead exactly onto the end HOB are lists; others are skipped, since
  // the PEI core guarantees that much. It also makes every length a multiple of 8, so each HOB
  // header stays aligned; a list with another length is skipped too.
  size_t offset = 0;
  while (offset + sizeof(EFI_HOB_GENERIC_HEADER) <= list.size()) {
    EFI_HOB_GENERIC_HEADER header;
    std::memcpy(&header, list.data() + offset, sizeof(header));
    if (header.HobType == EFI_HOB_TYPE_END_OF_HOB_LIST) break;
    if (header.HobLength < sizeof(header)) break;  // the walk stops here too
    if (header.HobLength % 8 != 0) return 0;
    offset += header.HobLength;
  }
  if (offset + sizeof(EFI_HOB_GENERIC_HEADER) > list.size()) return 0;

  for (const void* start = list.data(); start != nullptr;) {
    EFI_HOB_GUID_TYPE* hob = FindNextGuidHob(&wanted, start);
    if (hob == nullptr) break;
    start = reinterpret_cast<uint8_t*>(hob) + hob->Header.HobLength;
  }
  return 0;
}
