#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"

namespace {

constexpr UINTN PchSetupSeriesPort = 0x48;  // 0xFF: none chosen
constexpr UINTN SetupSeriesPortFlags = 0xBEE;

}  // namespace

void ApplyPchSetupToSeriesPortBlock(PolicyTable* table, const BoardVariables& copies) {
  ConfigBlock* const block = BoardBlock(table, PchSeriesPortBlockId);
  const uint8_t port = copies.PchSetup[PchSetupSeriesPort];
  (void)SetBlockField(block, RowField(SeriesPortChosenByte), port != 0xFF ? 1 : 0);
  (void)SetBlockField(block, RowField(SeriesPortValueByte), port);
  for (UINTN i = 0; i < SeriesPortFlagBits.Count; ++i)
    (void)SetBlockBit(block, RowFieldAt(SeriesPortFlagBits, i), RowBit(SeriesPortFlagBits),
                      (copies.Setup[SetupSeriesPortFlags + i] & 1) != 0);
}
