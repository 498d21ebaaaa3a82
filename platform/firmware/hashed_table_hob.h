// HashedTableHob (layout in module/pi/hashed_table_hob.h), published before this module runs by
// the module that owns the table.
// Chosen: the data bytes are the board's, length word included, so a length that disagrees with
// the HOB can be booted.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/hob.h"
#include "platform/pei/pei_core.h"

namespace platform {

// Appends the HOB with these data bytes to the core's list; nullptr when the list has no room.
EFI_HOB_GUID_TYPE* PublishHashedTableHob(PeiCore& core, const std::vector<uint8_t>& data);

}  // namespace platform
