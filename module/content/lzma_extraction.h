// The extraction handler pair for LZMA-compressed GUID-defined sections, and its registration. The
// PEI core, or any module that opens such a section, finds the pair through the registry HOB and
// calls it with the PPI calling convention.
#pragma once

#include "module/pi/extract_handler_registry.h"

// Enters the pair into the registry (replacing an earlier entry for the LZMA section GUID) and
// announces the GUID in a HOB of its own name the first time. EFI_OUT_OF_RESOURCES when the
// registry is full or cannot be made.
EFI_STATUS RegisterLzmaExtraction();

EFI_STATUS EFIAPI LzmaSectionGetInfo(const void* section, uint32_t* outputSize, uint32_t* scratchSize,
                                     uint16_t* sectionAttributes);
EFI_STATUS EFIAPI LzmaSectionDecode(const void* section, void** output, void* scratch, uint32_t* authenticationStatus);
