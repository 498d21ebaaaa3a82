#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/board_setup_bytes.h"
#include "module/policy/board_queries.h"

namespace {

constexpr uint32_t GeneralOptionsCleared = 0x7u << 2;
constexpr BlockField GeneralSelectionField = FieldOf(PchGeneralBlockId, GeneralSelection, 4);

constexpr BoardFieldRow GeneralSelectionRows[] = {
    SetBit(PchGeneralBlockId, GeneralSelection, GeneralSelectionB, false),
    SetBits(PchGeneralBlockId, GeneralOptions, GeneralOptionsCleared, 0),
};
static_assert(BoardFieldRowsFit(GeneralSelectionRows));

constexpr uint16_t RootPortBoardClearByte = 0x3F;
constexpr BoardFieldRow RootPortClearRows[] = {
    Repeated(SetByte(PchRootPortBlockId, RootPortBoardClearByte, 0), RootPortCount, RootPortStride),
};
static_assert(BoardFieldRowsFit(RootPortClearRows));

bool SelectionA(uint8_t a, uint8_t b) { return (a == 4 || a == 5 || a == 7) && (b == 1 || b == 2); }

}  // namespace

void ApplyBoardSelectionBits(PolicyTable* table, const uint8_t* setup) {
  (void)SetBlockBit(BoardBlock(table, PchGeneralBlockId), GeneralSelectionField, GeneralSelectionA,
                    SelectionA(setup[SetupBuildA], setup[SetupBuildB]));
  ApplyBoardFieldRows(table, GeneralSelectionRows);

  // The board modules are asked only when there are root-port entries to change.
  if (BoardBlock(table, PchRootPortBlockId) == nullptr || !BoardListQuery() || BoardSettingByte() == 0) return;
  ApplyBoardFieldRows(table, RootPortClearRows);
}
