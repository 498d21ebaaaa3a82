// The fields the board policy step writes whenever it runs and their block is in the post-memory
// table, and what that does to the fields the mapping rows wrote before it. The step runs after
// every row, so a row's field that it writes again holds the board's value, whatever its Setup
// bytes say. Like the rows' sources, this is fixed data: it is the same whether or not a boot got
// as far as the step.
//
// The list is every row of the module's board-step tables (BoardStepRowTables) that it runs
// whenever it runs: the fixed rows with their values, and the rows that name a computed write's
// field and bits. Its conditional tables are left out, since a row's value survives them in the
// other boots (the root-port clear, the pad pair's tuning), and so are the board updates that write
// only under a condition and describe no rows: the flash ranges (PchSetup asks for them), the board
// verb table, the root-port link flag, the eMMC tuning values (a board module's answer), the PCI
// interrupt entries (the data file) and the microcode fields.
#pragma once

#include <cstdint>
#include <span>

#include "module/board_policy/board_field_rows.h"
#include "module/pi/efi_types.h"
#include "platform/report/model/policy_report.h"

namespace platform {

struct BoardStepWrite {
  BoardFieldRow row;
  // False where the step computes the value (from Setup, a strap pad): only the mask is known.
  bool fixedValue = true;
};

std::span<const BoardStepWrite> BoardStepWrites();

// How much of what the mapping rows wrote into the width bytes at offset of the block (in the
// post-memory table) the board step writes again: All when it writes every bit of every byte a row
// writes there, Some when it writes a bit of one, None for a field of the pre-memory table or
// bytes the step leaves alone.
BoardStepOverwrite BoardStepOverwriteOf(PolicyStage table, const EFI_GUID& block, uint32_t offset, uint8_t width);

}  // namespace platform
