// The two header forms of a PI GUID-defined section, read into one view. Sections of 16 MiB or more
// use the large form, marked by FF FF FF in the 3-byte size.
#pragma once

#include "module/pi/efi_types.h"

struct GuidedSectionView {
  const EFI_GUID* Guid;
  uint32_t SectionSize;  // header included
  uint16_t DataOffset;   // from the section start
  uint16_t Attributes;
};

GuidedSectionView ReadGuidedSection(const void* section);
