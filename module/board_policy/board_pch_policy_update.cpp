#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/flash_protected_ranges.h"
#include "module/board_policy/hda_verb_table.h"
#include "module/board_policy/pci_interrupts.h"

namespace {

// PchSetup bytes the selection rewrites in the copy, so that the steps after it see the choice.
constexpr UINTN PchSetupSelectionA = 0x0C;
constexpr UINTN PchSetupSelectionB = 0x0E;

constexpr const BoardFieldRow& SelectionA = PchSelectionBits[0];
constexpr const BoardFieldRow& SelectionB = PchSelectionBits[1];
constexpr UINTN PchSetupBoardVerbTable = 0x4CC;

bool OneOf(uint8_t value, uint8_t a, uint8_t b) { return value == a || value == b; }

void ApplyPchSetupSelection(PolicyTable* table, BoardVariables& copies) {
  const uint8_t a = copies.Setup[SetupBuildA];
  const uint8_t b = copies.Setup[SetupBuildB];
  copies.PchSetup[PchSetupSelectionA] = OneOf(a, 4, 5) && OneOf(b, 1, 2) ? 1 : 0;
  copies.PchSetup[PchSetupSelectionB] = OneOf(a, 4, 6) ? 1 : 0;
  ConfigBlock* const general = BoardBlock(table, PchGeneralBlockId);
  (void)SetBlockBit(general, RowField(SelectionA), RowBit(SelectionA), copies.PchSetup[PchSetupSelectionA] != 0);
  (void)SetBlockBit(general, RowField(SelectionB), RowBit(SelectionB), copies.PchSetup[PchSetupSelectionB] != 0);
}

}  // namespace

bool BoardVerbTableWanted(const BoardVariables& copies) { return copies.PchSetup[PchSetupBoardVerbTable] != 0; }

void BoardPchPolicyUpdate(PolicyTable* table) {
  BoardVariables copies;
  ReadBoardVariables(copies);
  BoardDeviceUpdate(table, copies);
  if (BoardVerbTableWanted(copies)) InstallHdaVerbTable(table);
  ApplyBoardFieldRows(table, PinPortFlagRows);
  ApplyPchSetupSelection(table, copies);
  AssignPciInterrupts(table);
  SetFlashProtectedRanges(copies.PchSetup, table);
  ApplyPchSetupToSeriesPortBlock(table, copies);
  BoardLateUpdate(table);
}
