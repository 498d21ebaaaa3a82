// The board step's writes as the report knows them, held against the finished policy tables of
// real boots, and the note the report puts beside the sources of a field that the step overwrites.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/integration/boot_test_support.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/model/board_step_writes.h"
#include "platform/report/model/policy_fields.h"
#include "platform/report/text/policy_text.h"

namespace platform {
namespace {

// Boards whose Setup bytes reach the blocks the step writes: the default one, power settings the
// step overrides, PCH choices, and the Setup bytes the step itself computes from.
const std::vector<std::vector<std::string>> Boards = {
    {},
    {"Cpu.d[0x17]=15000", "Cpu[0x1B]=1", "Cpu.d[0x1E]=7", "Cpu[0x22]=1"},
    {"Setup[0x2E]=2", "Pch[0x04]=0xFF", "Pch[0x23]=0x11", "Pch[0x623]=0"},
    {"Setup[0xAA3]=4", "Setup[0xC15]=1", "Setup[0xBEE]=1", "Setup[0x9DF]=1"},
};

const PolicyBlockReport* PostBlock(const BootReport& report, ConfigBlockId id) {
  return report.policy.FindBlock(PolicyStage::PostMem, CatalogueEntry(id).Name);
}

bool SameRow(const BoardFieldRow& a, const BoardFieldRow& b) {
  return a.Block == b.Block && a.Width == b.Width && a.Count == b.Count && a.Offset == b.Offset &&
         a.Stride == b.Stride && a.Mask == b.Mask && a.Value == b.Value;
}

// The list is read off the module's tables: each row the step runs whenever it runs is there, as a
// fixed write when the table gives its value, and nothing else is.
TEST(BoardStepWrites, HoldEveryRowOfTheModulesUnconditionalTables) {
  size_t listed = 0;
  for (const BoardRowTable& table : BoardStepRowTables) {
    if (table.Use == BoardRowUse::Conditional) continue;
    for (UINTN r = 0; r < table.Count; ++r) {
      const BoardFieldRow& row = table.Rows[r];
      const auto writes = BoardStepWrites();
      const bool found = std::any_of(writes.begin(), writes.end(), [&](const BoardStepWrite& write) {
        return SameRow(write.row, row) && write.fixedValue == (table.Use == BoardRowUse::Always);
      });
      EXPECT_TRUE(found) << CatalogueEntry(row.Block).Name << " 0x" << std::hex << row.Offset;
      ++listed;
    }
  }
  EXPECT_EQ(BoardStepWrites().size(), listed);
}

TEST(BoardStepWrites, EveryFixedWriteIsWhatTheFinishedTableHolds) {
  for (const auto& sets : Boards) {
    const BootReport report = BootWith(sets);
    for (const BoardStepWrite& write : BoardStepWrites()) {
      if (!write.fixedValue || write.row.Mask == 0) continue;
      const BoardFieldRow& row = write.row;
      const PolicyBlockReport* const block = PostBlock(report, row.Block);
      ASSERT_NE(block, nullptr) << CatalogueEntry(row.Block).Name;
      for (unsigned k = 0; k < row.Count; ++k) {
        const uint32_t at = row.Offset + uint32_t{row.Stride} * k;
        EXPECT_EQ(FieldValue(block->bytes, at, row.Width) & row.Mask, row.Value)
            << testing::PrintToString(sets) << " " << block->name << " 0x" << std::hex << at;
      }
    }
  }
}

// A field whose rows the step overwrites whole, with values of its own, keeps the board's value
// whatever its sources say. (A computed write follows the bytes the step reads itself: the last
// board changes those, and the fields they reach are only partly the step's.)
TEST(BoardStepWrites, AFieldOverwrittenWholeDoesNotFollowItsSources) {
  const BootReport base = BootWith({});
  size_t checked = 0;
  for (const auto& sets : Boards) {
    const ReportDiff diff = DiffReports(base, BootWith(sets));
    for (const PolicyBlockDifference& block : diff.blocks)
      for (const BlockFieldDifference& field : block.fields) {
        EXPECT_NE(field.boardStep, BoardStepOverwrite::All)
            << testing::PrintToString(sets) << " " << block.block << " 0x" << std::hex << field.offset;
        ++checked;
      }
  }
  EXPECT_NE(checked, 0u);
}

TEST(BoardStepWrites, TheReportNotesTheOverwriteBesideTheSources) {
  const BootReport report = BootWith({});
  const struct {
    const char* block;
    uint32_t offset;
    BoardStepOverwrite overwrite;
  } cases[] = {
      {"CpuPowerMgmtBlock", 0x2C, BoardStepOverwrite::All},   // words 0x2C and 0x2E of the power settings
      {"CpuRatioBlock", 0x5C, BoardStepOverwrite::All},       // the first ratio record's bytes
      {"PchSeriesPortBlock", 0x24, BoardStepOverwrite::All},  // the port the step reads from PchSetup itself
      {"PchGeneralBlock", 0x20, BoardStepOverwrite::Some},    // the device settings keep some bits
      {"CpuPowerMgmtBlock", 0x20, BoardStepOverwrite::None},
      {"CpuRatioBlock", 0x1C, BoardStepOverwrite::None},
  };
  for (const auto& c : cases) {
    const auto change = std::find_if(report.policy.changes.begin(), report.policy.changes.end(),
                                     [&](const PolicyChangeReport& field) {
                                       return field.block == c.block && field.offset == c.offset;
                                     });
    ASSERT_NE(change, report.policy.changes.end()) << c.block << " " << c.offset;
    ASSERT_FALSE(change->sources.empty());
    EXPECT_EQ(change->boardStep, c.overwrite) << c.block << " " << c.offset;
  }
  EXPECT_EQ(PolicySourcesText({{"CpuSetup", 0x17, 4}, {"CpuSetup", 0x1B, 1}}, BoardStepOverwrite::All),
            "  (from CpuSetup.d[0x17], CpuSetup[0x1B]; overwritten by the board step)");
  EXPECT_EQ(PolicySourcesText({{"PchSetup", 0x04, 1}}, BoardStepOverwrite::Some),
            "  (from PchSetup[0x04]; some bits overwritten by the board step)");
  EXPECT_EQ(PolicySourcesText({}, BoardStepOverwrite::All), "");
}

}  // namespace
}  // namespace platform
