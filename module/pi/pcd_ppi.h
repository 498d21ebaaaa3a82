// The two dynamic-setting PPIs, laid out by 32-bit slot.
#pragma once

#include "module/pi/efi_types.h"

struct PCD_PPI {
  void* SetSku;                                   // 0
  uint8_t(EFIAPI* Get8)(UINTN TokenNumber);       // 1
  uint16_t(EFIAPI* Get16)(UINTN TokenNumber);     // 2
  uint32_t(EFIAPI* Get32)(UINTN TokenNumber);     // 3
  uint64_t(EFIAPI* Get64)(UINTN TokenNumber);     // 4
  void*(EFIAPI* GetPtr)(UINTN TokenNumber);       // 5
  BOOLEAN(EFIAPI* GetBool)(UINTN TokenNumber);    // 6
  // Bytes behind a pointer token; for a token that holds a table's address, the bytes of that
  // table. 0 when the PCD database keeps none for the token.
  UINTN(EFIAPI* GetSize)(UINTN TokenNumber);      // 7
  void* GetEx[7];                                 // 8-14
  EFI_STATUS(EFIAPI* Set8)(UINTN TokenNumber, uint8_t Value);    // 15
  void* Set16;                                                   // 16
  EFI_STATUS(EFIAPI* Set32)(UINTN TokenNumber, uint32_t Value);  // 17
  EFI_STATUS(EFIAPI* Set64)(UINTN TokenNumber, uint64_t Value);  // 18
};
static_assert(offsetof(PCD_PPI, GetBool) == 6 * 4);
static_assert(offsetof(PCD_PPI, GetSize) == 7 * 4);
static_assert(offsetof(PCD_PPI, Set8) == 15 * 4);
static_assert(offsetof(PCD_PPI, Set64) == 18 * 4);

struct EFI_PEI_PCD_PPI {
  // Eleven 4-byte slots put Set64 at byte 44; giving one of them a type means shortening the array
  // by one.
  void* Slots[11];                                                                             // 0-10
  EFI_STATUS(EFIAPI* Set64)(const EFI_GUID* TokenSpace, UINTN TokenNumber, uint64_t Value);    // 11
};
static_assert(offsetof(EFI_PEI_PCD_PPI, Set64) == 11 * 4);
