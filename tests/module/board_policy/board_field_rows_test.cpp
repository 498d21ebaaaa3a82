// BoardStepRowTables against what the board step does: every bit the step writes into a post-memory
// block is a bit one of the tables' rows names, so a write added to the step without a row fails
// here, and whatever reads the tables (the report's note of an overwritten field) stays whole.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board_policy_fixture.h"
#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_update.h"
#include "module/policy/policy_tables.h"

namespace {

using policy_test::PolicyPlatform;

using BlockBits = std::array<std::vector<uint8_t>, ConfigBlockIdCount>;

void AddRow(BlockBits& bits, const BoardFieldRow& row) {
  std::vector<uint8_t>& block = bits[row.Block];
  for (unsigned k = 0; k < row.Count; ++k) {
    const size_t at = row.Offset + size_t{row.Stride} * k;
    if (block.size() < at + row.Width) block.resize(at + row.Width);
    for (unsigned b = 0; b < row.Width; ++b) block[at + b] |= static_cast<uint8_t>(row.Mask >> (8 * b));
  }
}

BlockBits TablesBits() {
  BlockBits bits;
  for (const BoardRowTable& table : BoardStepRowTables)
    for (UINTN r = 0; r < table.Count; ++r) AddRow(bits, table.Rows[r]);
  return bits;
}

// Each data bit of every post-memory block starts at the pattern and at its complement, so every
// bit the step writes differs from one of them afterwards, whatever value it writes.
TEST(BoardStepRowTables, NameEveryBitTheStepWrites) {
  const BlockBits named = TablesBits();
  for (const uint8_t pattern : {uint8_t{0x5A}, uint8_t{0xA5}}) {
    PolicyPlatform platform;
    for (const ConfigBlockInfo& info : ConfigBlockCatalogue) {
      if (info.Table != PolicyStage::PostMem) continue;
      uint8_t* const at = platform.BlockAddress(*info.Guid);
      for (UINTN b = ConfigBlockDataOffset; b < info.Size; ++b) at[b] = pattern;
    }
    ASSERT_EQ(platform.Run([] { return BoardPolicyUpdate(LocatePolicyTable(PolicyStage::PostMem)); }), EFI_SUCCESS);
    size_t written = 0;
    for (const ConfigBlockInfo& info : ConfigBlockCatalogue) {
      if (info.Table != PolicyStage::PostMem) continue;
      const std::vector<uint8_t>& bits = named[info.Id];
      const uint8_t* const at = platform.BlockAddress(*info.Guid);
      for (UINTN b = ConfigBlockDataOffset; b < info.Size; ++b) {
        const uint8_t changed = at[b] ^ pattern;
        const uint8_t rowBits = b < bits.size() ? bits[b] : 0;
        written += changed != 0;
        EXPECT_EQ(changed & ~rowBits, 0) << info.Name << " byte 0x" << std::hex << b << " pattern 0x" << unsigned{pattern};
      }
    }
    EXPECT_NE(written, 0u);
  }
}

}  // namespace
