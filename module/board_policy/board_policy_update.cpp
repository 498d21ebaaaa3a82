#include "module/board_policy/board_policy_update.h"

#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/microcode_and_power_hob.h"
#include "module/core/pei_services.h"

EFI_STATUS BoardPolicyUpdate(PolicyTable* postMem) {
  UpdateMicrocodeAndPowerHob(GetPeiServices(), postMem);
  ApplyBoardPowerTable(postMem);
  ApplyBoardPowerTable2(postMem);
  BoardPchPolicyUpdate(postMem);
  ApplyBoardFieldRows(postMem, SaOptionRows);
  return EFI_SUCCESS;
}
