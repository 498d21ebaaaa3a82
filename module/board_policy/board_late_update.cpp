#include "module/board/board_strap_pads.h"
#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"

// Fresh copies: the selection that BoardPchPolicyUpdate wrote into its PchSetup copy is not seen
// here, so the series-port block and the selection bits follow the stored variables.
void BoardLateUpdate(PolicyTable* table) {
  BoardVariables copies;
  ReadBoardVariables(copies);
  ApplyPchSetupToSeriesPortBlock(table, copies);
  ApplyBoardSelectionBits(table, copies.Setup);
  ApplyPadPairBoardSettings(table, copies.Setup);
  SetPortByteTables(table);
  ApplyBoardStrapPads();
  ApplyBoardFieldRows(table, PadSelectionRows);
  ApplyEmmcBoardSettings(table);
}
