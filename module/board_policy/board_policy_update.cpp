#include "module/board_policy/board_policy_update.h"

#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_power_tables.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/microcode_and_power_hob.h"
#include "module/core/pei_services.h"

namespace {

// SaOptionBlock byte that this board always turns on.
constexpr BlockField SaOptionBoardByte = FieldOf(SaOptionBlockId, 0x1E, 1);

}  // namespace

EFI_STATUS BoardPolicyUpdate(PolicyTable* postMem) {
  UpdateMicrocodeAndPowerHob(GetPeiServices(), postMem);
  ApplyBoardPowerTable(postMem);
  ApplyBoardPowerTable2(postMem);
  BoardPchPolicyUpdate(postMem);
  (void)SetBlockField(BoardBlock(postMem, SaOptionBlockId), SaOptionBoardByte, 1);
  return EFI_SUCCESS;
}
