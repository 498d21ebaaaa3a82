#include "module/board_policy/board_blocks.h"

#include "module/policy/policy_tables.h"

ConfigBlock* BoardBlock(PolicyTable* table, ConfigBlockId id) {
  return FindBlockOrNull(table, CatalogueEntry(id).Guid);
}

void ApplyBoardFieldRows(PolicyTable* table, const BoardFieldRow* rows, UINTN count) {
  // Consecutive rows mostly share a block; it is looked up again only when the block changes.
  ConfigBlockId current = ConfigBlockIdCount;
  ConfigBlock* block = nullptr;
  for (UINTN r = 0; r < count; ++r) {
    const BoardFieldRow& row = rows[r];
    if (row.Block >= ConfigBlockIdCount || row.Mask == 0) continue;
    if (row.Block != current) {
      current = row.Block;
      block = BoardBlock(table, current);
    }
    ApplyBoardFieldRow(block, row);
  }
}

void ApplyBoardFieldRow(ConfigBlock* block, const BoardFieldRow& row) {
  if (row.Mask == 0) return;
  // A missing block or a field past its recorded size is skipped, as every board write is.
  for (UINTN k = 0; k < row.Count; ++k)
    (void)WriteBlockField(block, {row.Offset + static_cast<UINTN>(row.Stride) * k, row.Width}, row.Mask, row.Value);
}
