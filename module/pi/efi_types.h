// Base types of the PI/UEFI interfaces as the module sees them on IA-32.
#pragma once

#include <cstddef>
#include <cstdint>

// Supplies the fixed-width integers, handles, status codes and GUID type on which the other PI
// headers build their layouts. UINTN is fixed at 32 bits, so pointers must be four bytes wide for
// the two to match. GUID text enters through MakeGuid, which passes runs of digits to Hex and from
// there to HexDigit, all during compilation.
static_assert(sizeof(void*) == 4, "the module is IA-32 code: build with -m32");

// Calling convention of every function that crosses a module boundary.
#define EFIAPI __attribute__((cdecl))

using EFI_STATUS = uint32_t;
using UINTN = uint32_t;
using BOOLEAN = uint8_t;
using EFI_PHYSICAL_ADDRESS = uint64_t;
using EFI_BOOT_MODE = uint32_t;
using EFI_PEI_FILE_HANDLE = void*;
using EFI_PEI_FV_HANDLE = void*;

inline constexpr BOOLEAN TRUE = 1;
inline constexpr BOOLEAN FALSE = 0;

inline constexpr EFI_STATUS EFI_SUCCESS = 0;
inline constexpr EFI_STATUS EFI_LOAD_ERROR = 0x80000001;
inline constexpr EFI_STATUS EFI_INVALID_PARAMETER = 0x80000002;
inline constexpr EFI_STATUS EFI_UNSUPPORTED = 0x80000003;
inline constexpr EFI_STATUS EFI_BAD_BUFFER_SIZE = 0x80000004;
inline constexpr EFI_STATUS EFI_BUFFER_TOO_SMALL = 0x80000005;
inline constexpr EFI_STATUS EFI_NOT_READY = 0x80000006;
inline constexpr EFI_STATUS EFI_DEVICE_ERROR = 0x80000007;
inline constexpr EFI_STATUS EFI_OUT_OF_RESOURCES = 0x80000009;
inline constexpr EFI_STATUS EFI_VOLUME_CORRUPTED = 0x8000000A;
inline constexpr EFI_STATUS EFI_NOT_FOUND = 0x8000000E;
inline constexpr EFI_STATUS EFI_NO_RESPONSE = 0x80000010;
inline constexpr EFI_STATUS EFI_TIMEOUT = 0x80000012;
inline constexpr EFI_STATUS EFI_ALREADY_STARTED = 0x80000014;

// Only the top bit decides: EFI_NOT_FOUND (0x8000000E) gives true, while EFI_SUCCESS and any
// nonzero code below 0x80000000 give false.
constexpr bool EFI_ERROR(EFI_STATUS status) { return (status & 0x80000000u) != 0; }

struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16);

namespace guid_text {
// Never defined: reaching it while evaluating a GUID literal stops the build.
void MalformedGuidLiteral();

constexpr uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint32_t>(c - 'a' + 10);
  // Calling a function that is not constexpr ends constant evaluation, so the return below merely
  // completes the function's form.
  MalformedGuidLiteral();
  return 0;
}
constexpr uint32_t Hex(const char* text, int first, int count) {
  uint32_t value = 0;
  // Each digit shifts the earlier ones up four bits, so "8C" gives 0x8, then 0x8C. Eight digits
  // fill the result; more would push the first ones out.
  for (int i = 0; i < count; ++i) value = (value << 4) | HexDigit(text[first + i]);
  return value;
}
}  // namespace guid_text

// A GUID from its registry form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", evaluated at compile time.
consteval EFI_GUID MakeGuid(const char (&text)[37]) {
  // The array type already fixes the length at 36 characters plus the terminator, so only the dash
  // positions need checking.
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') guid_text::MalformedGuidLiteral();
  EFI_GUID guid{guid_text::Hex(text, 0, 8), static_cast<uint16_t>(guid_text::Hex(text, 9, 4)), static_cast<uint16_t>(guid_text::Hex(text, 14, 4)), {}};
  guid.Data4[0] = static_cast<uint8_t>(guid_text::Hex(text, 19, 2));
  guid.Data4[1] = static_cast<uint8_t>(guid_text::Hex(text, 21, 2));
  // Starts at 24 to step over the dash at 23; the last pass reads characters 34 and 35.
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<uint8_t>(guid_text::Hex(text, 24 + 2 * i, 2));
  return guid;
}
