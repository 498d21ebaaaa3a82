#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/core/pei_services.h"
#include "module/pi/board_item_ppi.h"
#include "module/pi/guids.h"

namespace {

constexpr UINTN SetupPadPair = 0x9DF;
constexpr uint32_t PadPairItem = 0x3D;

// The board module's answer for the pad pair; 0 when it is not there. Its status is not looked
// at: the byte starts at 0 and only a written 1 counts.
uint8_t PadPairItemAnswer() {
  void* located = nullptr;
  if (EFI_ERROR(LocatePpi(&BoardItemPpiGuid, &located)) || located == nullptr) return 0;
  const auto* ppi = static_cast<const BoardItemInterface*>(located);
  uint8_t result = 0;
  (void)ppi->ReadItem(GetPeiServices(), ppi, PadPairItem, 0, 0, &result, sizeof(result));
  return result;
}

}  // namespace

void ApplyPadPairBoardSettings(PolicyTable* table, const uint8_t* setup) {
  ConfigBlock* const block = BoardBlock(table, PchPadPairBlockId);
  (void)SetBlockBit(block, RowField(PadPairFlagBit), RowBit(PadPairFlagBit), setup[SetupPadPair] != 0);
  if (PadPairItemAnswer() != 1) ApplyBoardFieldRow(block, PadPairTuningRows[0]);
}
