/*
 * Passes the given bytes on to the core unchecked, under the table's GUID.
 */
#include "platform/firmware/hashed_table_hob.h"

#include "module/pi/guids.h"

namespace platform {

EFI_HOB_GUID_TYPE* PublishHashedTableHob(PeiCore& core, const std::vector<uint8_t>& data) {
  return core.AddGuidHob(HashedTableHobGuid, data);
}

}  // namespace platform
