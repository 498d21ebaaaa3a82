/*
 * Sets one selection bit of the general block from two setup bytes, clears a second and three
 * option bits, and on boards that pass both queries also zeroes one byte in each root-port entry.
 */
#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/board_setup_bytes.h"
#include "module/policy/board_queries.h"

namespace {

constexpr uint32_t GeneralOptionsCleared = 0x7u << 2;

constexpr UINTN RootPortBoardClearByte = 0x3F;

// The value 6 is left out of the first list: (5, 2) gives true, (6, 2) false.
bool SelectionA(uint8_t a, uint8_t b) { return (a == 4 || a == 5 || a == 7) && (b == 1 || b == 2); }

}  // namespace

void ApplyBoardSelectionBits(PolicyTable* table, const uint8_t* setup) {
  uint8_t* const general = BoardBlock(table, PchGeneralBlockId);
  WriteBlockBit(general, GeneralSelection, GeneralSelectionA, SelectionA(setup[SetupBuildA], setup[SetupBuildB]));
  WriteBlockBit(general, GeneralSelection, GeneralSelectionB, false);
  WriteBlockBits(general, GeneralOptions, GeneralOptionsCleared, 0);

  // The board modules are asked only when there are root-port entries to change.
  uint8_t* const rootPorts = BoardBlock(table, PchRootPortBlockId);
  // BoardSettingByte is asked only after BoardListQuery has answered true.
  if (rootPorts == nullptr || !BoardListQuery() || BoardSettingByte() == 0) return;
  for (UINTN i = 0; i < RootPortCount; ++i) WriteBlockByte(rootPorts, RootPortBoardClearByte + RootPortStride * i, 0);
}
