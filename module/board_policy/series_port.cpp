#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"

namespace {

constexpr UINTN PchSetupSeriesPort = 0x48;  // 0xFF: none chosen
constexpr UINTN SetupSeriesPortFlags = 0xBEE;
constexpr BlockField SeriesPortChosenByte = FieldOf(PchSeriesPortBlockId, 0x1C, 1);
constexpr BlockField SeriesPortValueByte = FieldOf(PchSeriesPortBlockId, 0x24, 1);
constexpr UINTN SeriesPortFlags = 0x28;
constexpr UINTN SeriesPortFlagCount = 6;
static_assert(FieldFitsCatalogue(PchSeriesPortBlockId, SeriesPortFlags + 4 * (SeriesPortFlagCount - 1), 4));

}  // namespace

void ApplyPchSetupToSeriesPortBlock(PolicyTable* table, const BoardVariables& copies) {
  ConfigBlock* const block = BoardBlock(table, PchSeriesPortBlockId);
  const uint8_t port = copies.PchSetup[PchSetupSeriesPort];
  (void)SetBlockField(block, SeriesPortChosenByte, port != 0xFF ? 1 : 0);
  (void)SetBlockField(block, SeriesPortValueByte, port);
  for (UINTN i = 0; i < SeriesPortFlagCount; ++i)
    (void)SetBlockBit(block, DwordField(SeriesPortFlags + 4 * i), 0, (copies.Setup[SetupSeriesPortFlags + i] & 1) != 0);
}
