#include "module/board/board_strap_pads.h"
#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"

namespace {

// PchPadSelectBlock bytes the board turns on, then those it turns off.
constexpr BoardFieldRow PadSelectionRows[] = {
    SetByte(PchPadSelectBlockId, 0x34, 1), SetByte(PchPadSelectBlockId, 0x40, 1), SetByte(PchPadSelectBlockId, 0x4C, 1),
    SetByte(PchPadSelectBlockId, 0x58, 0), SetByte(PchPadSelectBlockId, 0x64, 0), SetByte(PchPadSelectBlockId, 0x70, 0),
    SetByte(PchPadSelectBlockId, 0x94, 0), SetByte(PchPadSelectBlockId, 0xB0, 0), SetByte(PchPadSelectBlockId, 0xCC, 0),
    SetByte(PchPadSelectBlockId, 0x1C, 0), SetByte(PchPadSelectBlockId, 0x24, 0), SetByte(PchPadSelectBlockId, 0x2C, 0),
};
static_assert(BoardFieldRowsFit(PadSelectionRows));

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
  ApplyBoardFieldRows(table, PadSelectionRows);
  ApplyEmmcBoardSettings(table);
}
