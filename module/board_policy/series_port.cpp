/*
 * Carries the port chosen in PchSetup and six on/off flags from Setup into the block.
 */
#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"

namespace {

constexpr UINTN PchSetupSeriesPort = 0x48;  // 0xFF: none chosen
constexpr UINTN SetupSeriesPortFlags = 0xBEE;
constexpr UINTN SeriesPortChosenByte = 0x1C;
constexpr UINTN SeriesPortValueByte = 0x24;
constexpr UINTN SeriesPortFlags = 0x28;
constexpr UINTN SeriesPortFlagCount = 6;

}  // namespace

void ApplyPchSetupToSeriesPortBlock(PolicyTable* table, const BoardVariables& copies) {
  uint8_t* const block = BoardBlock(table, PchSeriesPortBlockId);
  const uint8_t port = copies.PchSetup[PchSetupSeriesPort];
  // With none chosen this byte is 0, while the value byte still receives 0xFF.
  WriteBlockByte(block, SeriesPortChosenByte, port != 0xFF ? 1 : 0);
  WriteBlockByte(block, SeriesPortValueByte, port);
  // The flags lie one byte apart in Setup but four apart in the block: flag 5 goes from 0xBF3 to
  // 0x3C.
  for (UINTN i = 0; i < SeriesPortFlagCount; ++i)
    WriteBlockBit(block, SeriesPortFlags + 4 * i, 0, (copies.Setup[SetupSeriesPortFlags + i] & 1) != 0);
}
