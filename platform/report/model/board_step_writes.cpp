/*
 * Works out at compile time which fields the board step writes on every run, and answers how much
 * of a mapped field those writes cover. The listed rows are folded once, on the first query, into
 * bit masks per block byte, and BoardStepOverwriteOf checks the field's row-written bytes against
 * them.
 */
#include "platform/report/model/board_step_writes.h"

#include <array>
#include <cstring>
#include <vector>

#include "module/board_policy/board_field_rows.h"
#include "platform/report/model/policy_sources.h"

namespace platform {
namespace {

constexpr bool Listed(const BoardRowTable& table) { return table.Use != BoardRowUse::Conditional; }

// Counted first because the size of the std::array below must be a constant; the filter has to
// match the one in MakeWrites.
constexpr size_t ListedRowCount() {
  size_t count = 0;
  for (const BoardRowTable& table : BoardStepRowTables)
    if (Listed(table)) count += table.Count;
  return count;
}

constexpr auto MakeWrites() {
  std::array<BoardStepWrite, ListedRowCount()> writes{};
  size_t n = 0;
  for (const BoardRowTable& table : BoardStepRowTables)
    if (Listed(table))
      for (size_t r = 0; r < table.Count; ++r) writes[n++] = {table.Rows[r], table.Use == BoardRowUse::Always};
  return writes;
}

constexpr auto Writes = MakeWrites();

consteval bool EveryWriteFits() {
  for (const BoardStepWrite& write : Writes)
    if (!BoardFieldRowFits(write.row)) return false;
  return true;
}
static_assert(EveryWriteFits(), "every board-step write names a post-memory block and fits it");

// The bits each byte of each block gets from the board step.
using WrittenBits = std::array<std::vector<uint8_t>, ConfigBlockIdCount>;

WrittenBits CollectBits() {
  WrittenBits bits;
  for (const BoardStepWrite& write : Writes) {
    const BoardFieldRow& row = write.row;
    std::vector<uint8_t>& block = bits[row.Block];
    for (unsigned k = 0; k < row.Count; ++k) {
      // Repeats lie Stride bytes apart: Offset 0x10 with Stride 4 puts the third at 0x18.
      const size_t at = row.Offset + size_t{row.Stride} * k;
      if (block.size() < at + row.Width) block.resize(at + row.Width);
      // Splits the mask lowest byte first, so 0x0F00 over two bytes adds nothing to the first and
      // 0x0F to the second; OR keeps the bits of earlier rows.
      for (unsigned b = 0; b < row.Width; ++b) block[at + b] |= static_cast<uint8_t>(row.Mask >> (8 * b));
    }
  }
  return bits;
}

}  // namespace

std::span<const BoardStepWrite> BoardStepWrites() { return Writes; }

BoardStepOverwrite BoardStepOverwriteOf(PolicyStage table, const EFI_GUID& block, uint32_t offset, uint8_t width) {
  static const WrittenBits bits = CollectBits();
  const ConfigBlockInfo* const info = FindConfigBlockInfo(block);
  if (info == nullptr || info->Table != table || table != PolicyStage::PostMem) return BoardStepOverwrite::None;
  const std::vector<uint8_t>& written = bits[info->Id];
  // Only the bytes the rows wrote count: a field the rule found may span bytes of other writers.
  const std::vector<uint32_t> rowBytes = RowWrittenBytes(table, block, offset, width);
  // Without row-written bytes all starts false, so the answer is None. Two bytes covered by 0xFF
  // and 0x0F give Some, two by 0xFF give All.
  bool any = false, all = !rowBytes.empty();
  for (const uint32_t at : rowBytes) {
    const uint8_t byte = at < written.size() ? written[at] : 0;
    any = any || byte != 0;
    all = all && byte == 0xFF;
  }
  return all ? BoardStepOverwrite::All : any ? BoardStepOverwrite::Some : BoardStepOverwrite::None;
}

}  // namespace platform
