#include "module/board/board_strap_pads.h"
#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"

namespace {

// PchPadSelectBlock bytes the board turns on and off.
constexpr UINTN PadSelectOn[] = {0x34, 0x40, 0x4C};
constexpr UINTN PadSelectOff[] = {0x58, 0x64, 0x70, 0x94, 0xB0, 0xCC, 0x1C, 0x24, 0x2C};

void ApplyPadSelection(PolicyTable* table) {
  uint8_t* const block = BoardBlock(table, PchPadSelectBlockId);
  for (UINTN at : PadSelectOn) WriteBlockByte(block, at, 1);
  for (UINTN at : PadSelectOff) WriteBlockByte(block, at, 0);
}

}  // namespace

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
  ApplyPadSelection(table);
  ApplyEmmcBoardSettings(table);
}
