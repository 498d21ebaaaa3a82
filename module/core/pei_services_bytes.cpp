// Byte helpers every part of the module uses on memory it was handed.
#include "module/core/pei_services.h"

void* CopyBytes(void* dst, const void* src, UINTN n) {
  auto* to = static_cast<uint8_t*>(dst);
  const auto* from = static_cast<const uint8_t*>(src);
  if (n == 0 || to == from) return dst;
  // A destination that starts inside the source would overwrite source bytes before they are read
  // if copied forwards.
  if (to > from && to < from + n) {
    for (UINTN i = n; i > 0; --i) to[i - 1] = from[i - 1];
  } else {
    for (UINTN i = 0; i < n; ++i) to[i] = from[i];
  }
  return dst;
}

void* ZeroBytes(void* p, UINTN n) { return FillBytes(p, n, 0); }

void* FillBytes(void* p, UINTN n, uint8_t value) {
  auto* bytes = static_cast<uint8_t*>(p);
  for (UINTN i = 0; i < n; ++i) bytes[i] = value;
  return p;
}

void CopyGuid(EFI_GUID* dst, const EFI_GUID* src) { CopyBytes(dst, src, sizeof(EFI_GUID)); }

BOOLEAN GuidsEqual(const EFI_GUID* a, const EFI_GUID* b) {
  uint32_t left[4];
  uint32_t right[4];
  __builtin_memcpy(left, a, sizeof(left));
  __builtin_memcpy(right, b, sizeof(right));
  return left[0] == right[0] && left[1] == right[1] && left[2] == right[2] && left[3] == right[3] ? TRUE : FALSE;
}
