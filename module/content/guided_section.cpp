/*
 * Fills the view from whichever header form the 3-byte size selects; Guid keeps pointing into the
 * section, which must outlive the view.
 */
#include "module/content/guided_section.h"

#include "module/pi/firmware_volume.h"

GuidedSectionView ReadGuidedSection(const void* section) {
  const auto* normal = static_cast<const EFI_GUID_DEFINED_SECTION*>(section);
  const uint32_t size24 = FfsSize24(normal->CommonHeader.Size);
  if (size24 != FfsLargeSectionSize24)
    return {&normal->SectionDefinitionGuid, size24, normal->DataOffset, normal->Attributes};
  // The extended size shifts the later fields, hence the second type.
  const auto* large = static_cast<const EFI_GUID_DEFINED_SECTION2*>(section);
  return {&large->SectionDefinitionGuid, large->CommonHeader.ExtendedSize, large->DataOffset, large->Attributes};
}
