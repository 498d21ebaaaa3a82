#include "module/board_policy/emmc_tuning.h"

#include "module/board/board_strap_pads.h"
#include "module/board/gpio_pads.h"
#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/policy/byte_fields.h"

namespace {

constexpr BlockField EmmcFlags = RowField(EmmcStrapBit);
constexpr uint8_t EmmcTunedBit = 2;
constexpr UINTN EmmcTuningValues = 0x20;
constexpr UINTN EmmcTuningCount = sizeof(EmmcTuning::Values) / sizeof(EmmcTuning::Values[0]);
static_assert(FieldFitsCatalogue(PchEmmcBlockId, EmmcTuningValues + 4 * (EmmcTuningCount - 1), 4));

// A failed read gives 0, which matches no tuning row.
uint16_t FittedEmmcPart() {
  uint8_t value[2] = {0, 0};
  UINTN size = sizeof(value);
  if (EFI_ERROR(GetVariable(u"EmmcSetup", &EmmcSetupGuid, &size, value))) return 0;
  return ReadU16(value);
}

}  // namespace

const EmmcTuning* FindEmmcTuning(uint16_t part) {
  for (const EmmcTuning& row : EmmcTunings)
    if (row.Part == part) return &row;
  return nullptr;
}

// Strap B tells the controller how the board wired the eMMC part; a strap that cannot be read
// counts as 0, as the board's strap reading does everywhere.
void ApplyEmmcBoardSettings(PolicyTable* table) {
  ConfigBlock* const block = BoardBlock(table, PchEmmcBlockId);
  if (block == nullptr) return;
  uint32_t level = 0;
  if (EFI_ERROR(ReadPadInput(StrapPadB, &level))) level = 0;
  (void)SetBlockBit(block, EmmcFlags, RowBit(EmmcStrapBit), (level & 1) != 0);

  const EmmcTuning* const tuning = FindEmmcTuning(FittedEmmcPart());
  if (tuning == nullptr) return;
  for (UINTN i = 0; i < EmmcTuningCount; ++i) (void)SetBlockField(block, DwordField(EmmcTuningValues + 4 * i), tuning->Values[i]);
  (void)SetBlockBit(block, EmmcFlags, EmmcTunedBit, true);
}
