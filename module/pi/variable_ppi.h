// EFI_PEI_READ_ONLY_VARIABLE2_PPI.
#pragma once

#include "module/pi/efi_types.h"

// GetVariable takes the buffer's capacity in DataSize and hands back the variable's size there; a
// short buffer fails.
struct EFI_PEI_READ_ONLY_VARIABLE2_PPI {
  EFI_STATUS(EFIAPI* GetVariable)(const EFI_PEI_READ_ONLY_VARIABLE2_PPI* This, const char16_t* VariableName,
                                  const EFI_GUID* VariableGuid, uint32_t* Attributes, UINTN* DataSize, void* Data);
  void* NextVariableName;
};
