// Whole boots through the board policy step: every step of its sequence leaves its mark on the
// default board, the Super I/O decodes it opens reach the bridge and its copies, and the board
// modules' answers, the eMMC part and the boot mode steer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "integration/boot_test_support.h"
#include "platform/board/scenario_loader.h"
#include "platform/report/diff/report_diff.h"

namespace {

using platform::BootReport;
using platform::LpcRegisterReport;

uint32_t Field(const BootReport& report, const char* block, uint32_t offset, unsigned width) {
  const platform::PolicyBlockReport* found = report.policy.FindBlock(PolicyStage::PostMem, block);
  EXPECT_NE(found, nullptr) << block;
  if (found == nullptr || offset + width > found->bytes.size()) return 0xDEADBEEF;
  uint32_t value = 0;
  std::memcpy(&value, found->bytes.data() + offset, width);
  return value;
}

std::set<std::string> ChangedPostMemBlocks(const BootReport& report) {
  std::set<std::string> blocks;
  for (const auto& change : report.policy.changes)
    if (change.table == PolicyStage::PostMem) blocks.insert(change.block);
  return blocks;
}

// ---- The whole sequence on the default board ----

struct StepMark {
  const char* step;
  const char* block;
  uint32_t offset;
  unsigned width;
  uint32_t mask;
  uint32_t expected;
};

// One field per step of the sequence (and per table it writes), as the default board leaves it.
constexpr StepMark StepMarks[] = {
    {"ApplyBoardPowerTable", "CpuPowerMgmtBlock", 0x2C, 2, 0xFFFF, 80},
    {"ApplyBoardPowerTable", "CpuPowerLimitBlock", 0x24, 2, 0xFFFF, 848},
    {"ApplyBoardPowerTable2", "CpuRatioBlock", 0x74, 4, 0x1, 0x1},
    {"ApplyBoardPowerTable2", "CpuRatioBlock", 0x60, 2, 0xFFFF, 80},
    {"BoardDeviceUpdate", "PchRootPortBlock", 0x3D + 5 * 44, 1, 0xFF, 9},
    {"BoardDeviceUpdate", "PchGeneralBlock", 0x20, 4, 0x000BBEC0, 0x00044100 & 0x000BBEC0},
    {"BoardPchPolicyUpdate", "PchPinPortBlock", 0x1C, 4, 0x1, 0},
    {"SetFlashProtectedRanges", "PchFlashProtectBlock", 0x1C, 4, 0x3, 0x1},
    {"SetFlashProtectedRanges", "PchFlashProtectBlock", 0x20, 4, 0xFFFFFFFF, 0x01910FFF},
    {"ApplyPchSetupToSeriesPortBlock", "PchSeriesPortBlock", 0x1C, 1, 0xFF, 1},
    {"ApplyBoardSelectionBits", "PchGeneralBlock", 0x24, 4, 0x1D, 0},
    {"ApplyPadPairBoardSettings", "PchPadPairBlock", 0x1C, 4, 0x1, 0x1},
    {"ApplyPadPairBoardSettings", "PchPadPairBlock", 0x24, 4, 0xFFFFFFFF, 0x3746E602},
    {"SetPortByteTables", "PchPinPortBlock", 0x30, 1, 0xFF, 1},
    {"SetPortByteTables", "PchPinPortBlock", 0x6C, 1, 0xFF, 0xFF},
    {"BoardLateUpdate", "PchPadSelectBlock", 0x34, 1, 0xFF, 1},
    {"BoardLateUpdate", "PchPadSelectBlock", 0x58, 1, 0xFF, 0},
    {"ApplyEmmcBoardSettings", "PchEmmcBlock", 0x24, 4, 0xFFFFFFFF, 0x00000B0B},
    {"ApplyEmmcBoardSettings", "PchEmmcBlock", 0x1C, 4, 0x5, 0x4},
    {"BoardPolicyUpdate", "SaOptionBlock", 0x1E, 1, 0xFF, 1},
};

TEST(BoardPolicyBoot, TheDefaultBootRunsEveryStepOfTheSequence) {
  const BootReport report = BootWith({});
  for (const StepMark& mark : StepMarks)
    EXPECT_EQ(Field(report, mark.block, mark.offset, mark.width) & mark.mask, mark.expected)
        << mark.step << " " << mark.block << "+" << mark.offset;

  // The blocks the board step writes are among the changed ones; at level 0 it does not run, so
  // none of its own blocks changes there.
  const std::set<std::string> boardBlocks = {
      "CpuPowerMgmtBlock", "CpuPowerLimitBlock", "CpuRatioBlock",     "PchRootPortBlock",     "PchGeneralBlock",
      "PchPinPortBlock",   "PchSeriesPortBlock", "PchPadPairBlock",   "PchFlashProtectBlock", "PchPadSelectBlock",
      "PchEmmcBlock",      "SaOptionBlock"};
  const std::set<std::string> changed = ChangedPostMemBlocks(report);
  for (const std::string& block : boardBlocks) EXPECT_TRUE(changed.count(block)) << block;
  const std::set<std::string> levelZero = ChangedPostMemBlocks(BootWith({"Setup[0x2E]=0"}));
  for (const std::string& block : boardBlocks) EXPECT_FALSE(levelZero.count(block)) << block;

  // SetFlashProtectedRanges registered the recovery clean-up, which finds a normal boot.
  EXPECT_EQ(CallbackStatus(report, "RecoveryHobCallback"), "Success");
}

// ---- Super I/O decodes opened by the board device update ----

TEST(BoardPolicyBoot, TheFirstSerialPortOpensItsDecodesInTheBridgeAndItsCopies) {
  const BootReport report = BootWith({"NV_SIO0_LD0[0]=1", "NV_SIO0_LD0[1]=3"});
  EXPECT_EQ(report.lpc.genericRanges[0], (LpcRegisterReport{0x00FC0201, 0x00FC0201}));
  EXPECT_EQ(report.lpc.ioDecode, (LpcRegisterReport{0x0070, 0x0070}));
  EXPECT_EQ(report.lpc.decodeEnables, (LpcRegisterReport{0x0003, 0x0003}));
  for (unsigned i = 1; i < 4; ++i) EXPECT_EQ(report.lpc.genericRanges[i], (LpcRegisterReport{0, 0})) << i;

  // The default board's devices are disabled: nothing is opened, and the diff names the registers.
  const BootReport closed = BootWith({});
  EXPECT_EQ(closed.lpc.genericRanges[0], (LpcRegisterReport{0, 0}));
  EXPECT_EQ(platform::DiffReports(closed, report).lpc.size(), 3u);
  // At level 0 there is no board step, so the setting opens nothing.
  EXPECT_EQ(BootWith({"Setup[0x2E]=0", "NV_SIO0_LD0[0]=1", "NV_SIO0_LD0[1]=3"}).lpc.genericRanges[0],
            (LpcRegisterReport{0, 0}));
}

// ---- What the board modules and the board's variables steer ----

TEST(BoardPolicyBoot, BoardModulesAndVariablesSteerTheirFields) {
  const struct {
    std::vector<std::string> sets;
    const char* block;
    uint32_t offset;
    unsigned width;
    uint32_t mask;
    uint32_t expected;
  } cases[] = {
      // The board-item module's answer 1 keeps the pad-pair tuning as the PCH rows left it.
      {{"board-item:0x3D=1"}, "PchPadPairBlock", 0x24, 4, 0xFFFFFFFF, 0x2746E60D},
      {{"board-item:0x3D=1", "board-item-status:0x3D=0x80000007"}, "PchPadPairBlock", 0x24, 4, 0xFFFFFFFF, 0x2746E60D},
      {{"board-item:0x3D=none"}, "PchPadPairBlock", 0x24, 4, 0xFFFFFFFF, 0x3746E602},
      {{"absent:BoardItemPpi"}, "PchPadPairBlock", 0x24, 4, 0xFFFFFFFF, 0x3746E602},
      // Only when both board queries agree are the root-port bytes 0x3F cleared after the PCH rows
      // wrote them from PchSetup.
      {{"Pch[0x110]=0x77"}, "PchRootPortBlock", 0x3F, 1, 0xFF, 0x77},
      {{"Pch[0x110]=0x77", "board-list-result=1", "board-setting:0x743=01"}, "PchRootPortBlock", 0x3F, 1, 0xFF, 0},
      {{"Pch[0x110]=0x77", "board-list-result=1", "board-setting:0x743=00"}, "PchRootPortBlock", 0x3F, 1, 0xFF, 0x77},
      {{"Pch[0x110]=0x77", "board-list-result=0", "board-setting:0x743=01"}, "PchRootPortBlock", 0x3F, 1, 0xFF, 0x77},
      // The eMMC part and strap B.
      {{"EmmcSetup.w[0]=0x90"}, "PchEmmcBlock", 0x24, 4, 0xFFFFFFFF, 0x0000343C},
      {{"missing:EmmcSetup"}, "PchEmmcBlock", 0x24, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      {{"missing:EmmcSetup", "pad:2.5.input=1"}, "PchEmmcBlock", 0x1C, 4, 0x5, 0x1},
      {{"pad:2.5.input=1"}, "PchEmmcBlock", 0x1C, 4, 0x5, 0x5},
      // The selection bits: the late step's rule wins.
      {{"Setup[0xAA3]=7", "Setup[0xC15]=1"}, "PchGeneralBlock", 0x1C, 4, 0xA, 0x2},
      {{"Setup[0xAA3]=4"}, "PchGeneralBlock", 0x1C, 4, 0x8, 0x0},
      // A failed region query leaves record 0 cleared; a region that moves moves the record.
      {{"flash-region-status:1=0x80000007"}, "PchFlashProtectBlock", 0x1C, 4, 0x3, 0},
      {{"flash-region-status:1=0x80000007"}, "PchFlashProtectBlock", 0x20, 4, 0xFFFFFFFF, 0},
      {{"flash-region:1=0x400000+0x1000000"}, "PchFlashProtectBlock", 0x20, 4, 0xFFFFFFFF, 0x05910FFF + 0x00000400},
      // Flash protection off, and boots that must be able to write the flash: records untouched.
      {{"Pch[0x657]=0"}, "PchFlashProtectBlock", 0x20, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      {{"boot-mode=0x12"}, "PchFlashProtectBlock", 0x20, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      {{"boot-mode=0x20"}, "PchFlashProtectBlock", 0x1C, 4, 0xFFFFFFFF, 0x5C5C5C5C},
  };
  for (const auto& c : cases) {
    const BootReport report = BootWith(c.sets);
    EXPECT_EQ(Field(report, c.block, c.offset, c.width) & c.mask, c.expected) << testing::PrintToString(c.sets);
  }
}

TEST(BoardPolicyBoot, RecoveryAndFlashUpdateBootsRegisterNoRecoveryCleanUp) {
  for (const char* mode : {"boot-mode=0x12", "boot-mode=0x20"}) {
    const BootReport report = BootWith({mode});
    EXPECT_EQ(CallbackStatus(report, "RecoveryHobCallback"), "(not run)") << mode;
    EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success") << mode;
  }
  EXPECT_EQ(CallbackStatus(BootWith({"absent:FlashRegionPpi"}), "RecoveryHobCallback"), "(not run)");
}

}  // namespace

namespace {

TEST(BoardPolicyBoot, TheBoardModulesScenarioMovesTheProtectionIntoItsBiosRegion) {
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ApplyScenarioFile(board, "scenarios/board-modules.toml");
  const BootReport report = platform::Boot(board, peisim::LinkedModuleImage());
  ASSERT_EQ(report.flashProtection.ranges.size(), 5u);
  const platform::FlashRangeReport& range = report.flashProtection.ranges[0];
  EXPECT_EQ(range.base, 0x1191);
  EXPECT_EQ(range.limit, 0x1FFF);
  EXPECT_TRUE(range.WriteProtected());
  EXPECT_EQ(range.region, 1u);
  EXPECT_EQ(Field(report, "PchPadPairBlock", 0x24, 4), 0x2746E60Du);
  EXPECT_EQ(Field(report, "PchEmmcBlock", 0x24, 4), 0x0000343Cu);
  EXPECT_EQ(Field(report, "PchEmmcBlock", 0x1C, 4) & 0x5, 0x5u);
}

}  // namespace
