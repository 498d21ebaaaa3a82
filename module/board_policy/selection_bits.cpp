#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/policy/board_queries.h"

namespace {

constexpr const BoardFieldRow& SelectionABit = LateSelectionBits[0];

// The value 6 is left out of the first list: (5, 2) gives true, (6, 2) false.
bool SelectionA(uint8_t a, uint8_t b) { return (a == 4 || a == 5 || a == 7) && (b == 1 || b == 2); }

}  // namespace

void ApplyBoardSelectionBits(PolicyTable* table, const uint8_t* setup) {
  (void)SetBlockBit(BoardBlock(table, PchGeneralBlockId), RowField(SelectionABit), RowBit(SelectionABit),
                    SelectionA(setup[SetupBuildA], setup[SetupBuildB]));
  ApplyBoardFieldRows(table, GeneralSelectionRows);

  // The board modules are asked only when there are root-port entries to change.
  if (BoardBlock(table, PchRootPortBlockId) == nullptr || !BoardListQuery() || BoardSettingByte() == 0) return;
  ApplyBoardFieldRows(table, RootPortClearRows);
}
