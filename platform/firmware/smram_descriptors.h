// The SMM set-up module's SMRAM descriptor HOB (layout in module/pi/smram_descriptor_hob.h),
// published before this module runs.
// Chosen: the count field says what the board says it says (BoardDescription::Smram::claimedCount),
// so that a HOB whose count disagrees with its length can be booted; otherwise it is the number
// of descriptors.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/smram_descriptor_hob.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

// The HOB's data bytes (everything after its GUID-extension header).
std::vector<uint8_t> SmramDescriptorHobData(const BoardDescription::Smram& smram);

// Appends the HOB to the core's list; nullptr when the list has no room for it.
EFI_HOB_GUID_TYPE* PublishSmramDescriptors(PeiCore& core, const BoardDescription::Smram& smram);

}  // namespace platform
