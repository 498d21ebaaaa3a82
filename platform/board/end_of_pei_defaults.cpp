/*
 * Writes the MTRR reset values into the board's register map and replaces its SMRAM descriptors.
 */
#include "platform/board/end_of_pei_defaults.h"

#include "platform/board/default_mtrrs.h"
#include "platform/board/default_smram.h"

namespace platform {

void StoreEndOfPeiDefaults(BoardDescription& board) {
  board.msrs[DefaultMtrrCapabilityIndex] = DefaultMtrrCapability;
  board.msrs[DefaultMtrrDefaultTypeIndex] = 0;
  for (uint32_t index : DefaultFixedMtrrIndices) board.msrs[index] = 0;
  // Pair 9, the last, is 0x212 and 0x213.
  for (uint32_t pair = 0; pair < DefaultVariableMtrrCount; ++pair) {
    board.msrs[DefaultVariableMtrrBase + 2 * pair] = 0;
    board.msrs[DefaultVariableMtrrBase + 2 * pair + 1] = 0;
  }

  // Cleared first, so a second call does not list the regions twice.
  board.smram.descriptors.clear();
  for (const DefaultSmramRegion& region : DefaultSmramRegions)
    board.smram.descriptors.push_back({region.physicalStart, region.cpuStart, region.size, region.state});
}

}  // namespace platform
