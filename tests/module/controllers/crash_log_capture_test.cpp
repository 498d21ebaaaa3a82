// CaptureCrashLog against the PMC and the SRAM at 0:20:2: which regions are copied and published,
// what the copies hold, the sub-commands sent afterwards, the SRAM's decode before and after and
// the order of its configuration writes, the allocation failures, and a region table whose count
// reaches past the SRAM window.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "module/controllers/crash_log.h"
#include "tests/module/controllers/crash_log_fixture.h"

namespace {

using platform::CrashLogRegionSetting;

platform::ChipsetSettings Log(uint64_t discovery, std::vector<CrashLogRegionSetting> regions) {
  platform::ChipsetSettings settings;
  settings.pmc.crashLogDiscovery = discovery;
  settings.crashLogSram.regions = std::move(regions);
  return settings;
}

uint32_t CopyWord(uint64_t address, uint32_t index) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)) + 4 * index, 4);
  return word;
}

TEST(CaptureCrashLog, OneMechanism0RegionOfDefaultSizeIsCopiedIntoOnePage) {
  CrashLogBoard board(Log(Mechanism0(0x100), {{0x100, 768, 1}}));
  // A word just past the region: it must not be copied.
  board.chipset.crashLogSram->SetWord(0x100 + 3072, 0xDEAD);
  board.chipset.crashLogSram->SetWord(0x100 + 4, 0x12345678);
  const uint64_t pagesBefore = board.core.AllocatePages(4, 1);
  board.OnModuleStack([] { CaptureCrashLog(); });

  const auto entries = board.HobEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 3072u);
  EXPECT_EQ(entries[0].address, pagesBefore - 0x1000) << "exactly one page, below the last one handed out";
  EXPECT_EQ(CopyWord(entries[0].address, 0), 1u);
  EXPECT_EQ(CopyWord(entries[0].address, 1), 0x12345678u);
  EXPECT_EQ(CopyWord(entries[0].address, 767), 1u);
  EXPECT_NE(CopyWord(entries[0].address, 768), 0xDEADu);
  EXPECT_TRUE(board.SubCommands() == std::vector<uint8_t>{1}) << "Setup[0x848] is 0: no clear";
  EXPECT_EQ(board.SramBar(), 0u);
  EXPECT_EQ(board.SramCommand() & 3, 0u);
  EXPECT_FALSE(board.chipset.crashLogSram->DecodeBase().has_value());
  EXPECT_TRUE(board.machine.GuestErrors().Empty());
}

TEST(CaptureCrashLog, RegionsWithAnEmptyOrInvalidFirstWordAreSkippedAndTheRestKeepTheirOrder) {
  // Table at 0x40 with three regions, the second empty.
  CrashLogBoard board(Log(Mechanism1(0x40), {{0x200, 16, 0xAAAA}, {0x400, 16, 0}, {0x600, 1100, 0xCCCC}}));
  board.OnModuleStack([] { CaptureCrashLog(); });
  const auto entries = board.HobEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].size, 64u);
  EXPECT_EQ(CopyWord(entries[0].address, 15), 0xAAAAu);
  EXPECT_EQ(entries[1].size, 4400u);
  EXPECT_EQ(CopyWord(entries[1].address, 1099), 0xCCCCu);
  EXPECT_EQ(entries[0].address - entries[1].address, 0x2000u) << "4400 bytes take two pages";

  CrashLogBoard invalid(Log(Mechanism0(0x100, 4), {{0x100, 4, 0x80000000}}));
  invalid.OnModuleStack([] { CaptureCrashLog(); });
  EXPECT_FALSE(invalid.HasHob());
  EXPECT_TRUE(invalid.SubCommands() == std::vector<uint8_t>{1});
  EXPECT_EQ(invalid.SramBar(), 0u);
  EXPECT_EQ(invalid.SramCommand() & 3, 0u);
}

TEST(CaptureCrashLog, NothingIsTouchedWhenTheLogIsAbsentDisabledOrUnreachable) {
  struct Case {
    const char* name;
    uint64_t discovery;
    bool sramPresent = true;
    platform::PmcFault fault = platform::PmcFault::None;
  } cases[] = {
      {"not present", Mechanism0(0x100) & ~1ull},
      {"mechanism 0 disabled", Mechanism0(0x100) | 2},
      {"mechanism 1 disabled", Mechanism1(0x40, 1u << 31)},
      {"mechanism 2", 1u | (2u << 2) | (0x100u << 16)},
      {"mechanism 3", 1u | (3u << 2) | (0x100u << 16)},
      {"no SRAM function", Mechanism0(0x100), false},
      {"PMC error", Mechanism0(0x100), true, platform::PmcFault::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = Log(c.discovery, {{0x100, 768, 1}});
    settings.crashLogSram.present = c.sramPresent;
    settings.pmc.fault = c.fault;
    CrashLogBoard board(settings);
    board.OnModuleStack([] { CaptureCrashLog(); });
    EXPECT_FALSE(board.HasHob());
    EXPECT_EQ(board.SubCommands().size(), 1u);
    EXPECT_EQ(board.SetupReads(), 0u);
    for (const auto& record : board.machine.Log().Entries())
      EXPECT_FALSE(record.kind == platform::AccessKind::Memory && record.address >= 0xFE600000 &&
                   record.address < 0xFE620000);
    EXPECT_EQ(board.SramBar(), 0u);
  }
}

TEST(CaptureCrashLog, RearmAndClearFollowTheDiscoveryValueAndSetup) {
  struct Case {
    const char* name;
    uint64_t discovery;
    int setup848;  // -1: no Setup variable
    std::vector<uint8_t> sent;
    size_t setupReads;
  } cases[] = {
      {"mechanism 1, re-arm, clearing not allowed", Mechanism1(0x40, 1u << 7), 1, {1, 6}, 0},
      {"mechanism 1, re-arm and clear", Mechanism1(0x40, (1u << 7) | (1u << 5)), 1, {1, 6, 4}, 1},
      {"mechanism 1, clear only", Mechanism1(0x40, 1u << 5), 1, {1, 4}, 1},
      {"mechanism 0, clear asked", Mechanism0(0x100), 1, {1, 4}, 1},
      {"mechanism 0, Setup byte 2", Mechanism0(0x100), 2, {1}, 1},
      {"mechanism 0, bit 7 means nothing", Mechanism0(0x100) | (1u << 7), 0, {1}, 1},
      {"mechanism 0, no Setup", Mechanism0(0x100), -1, {1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrashLogBoard board(Log(c.discovery, {{0x100, 768, 1}}));
    if (c.setup848 < 0) board.store.Remove(u"Setup", SetupGuid);
    else board.SetSetupByte(0x848, static_cast<uint8_t>(c.setup848));
    board.OnModuleStack([] { CaptureCrashLog(); });
    EXPECT_EQ(board.HobEntries().size(), 1u);
    EXPECT_EQ(board.SubCommands(), c.sent);
    EXPECT_EQ(board.SetupReads(), c.setupReads);
  }
}

TEST(CaptureCrashLog, PoolFailureEndsAtOnceWithTheSramStillDecoding) {
  platform::PeiCoreSettings core;
  core.poolLimit = 8;  // no 16-byte node can be had
  CrashLogBoard board(Log(Mechanism0(0x100), {{0x100, 768, 1}}), core);
  board.OnModuleStack([] { CaptureCrashLog(); });
  EXPECT_FALSE(board.HasHob());
  EXPECT_EQ(board.SramBar(), 0xFE600000u);
  EXPECT_EQ(board.chipset.crashLogSram->DecodeBase(), 0xFE600000u);
}

TEST(CaptureCrashLog, PageFailurePublishesNothingAndDisablesTheSram) {
  // Room for the HOB list, the pool nodes and one page: the second region's page cannot be had.
  platform::PeiCoreSettings core;
  // The pool nodes come from the bottom of the page left for the first region's copy.
  core.memorySize = platform::DefaultHobListSize + 0x2000;
  CrashLogBoard board(Log(Mechanism1(0x40), {{0x200, 16, 1}, {0x400, 16, 2}}), core);
  board.OnModuleStack([] { CaptureCrashLog(); });
  EXPECT_FALSE(board.HasHob());
  EXPECT_TRUE(board.SubCommands() == std::vector<uint8_t>{1});
  EXPECT_EQ(board.SramBar(), 0u);
  EXPECT_EQ(board.SramCommand() & 3, 0u);
}

// The configuration writes to 0:20:2 in order, as "register=value".
std::vector<std::string> SramConfigWrites(const platform::Machine& machine) {
  const uint64_t function = 0xC0000000u + platform::CrashLogSram::Location().WindowOffset();
  std::vector<std::string> writes;
  for (const auto& record : machine.Log().Entries())
    if (record.kind == platform::AccessKind::Memory && record.direction == platform::AccessDirection::Write &&
        record.address >= function && record.address < function + 0x1000)
      writes.push_back(fmt::format("0x{:02X}={:X}", record.address - function, record.value));
  return writes;
}

// The base goes in before memory decode is turned on, and decode goes off before the base is
// cleared: with decode on and the base at 0 the function would claim the bottom of memory.
TEST(CaptureCrashLog, TheSramBarIsSetBeforeDecodeAndClearedAfterIt) {
  const std::vector<std::string> placedAndRemoved = {"0x10=FE600000", "0x04=2", "0x04=0", "0x10=0"};
  struct Case {
    const char* what;
    platform::ChipsetSettings log;
    platform::PeiCoreSettings core;
    std::vector<std::string> writes;
  };
  platform::PeiCoreSettings noPool;
  noPool.poolLimit = 8;
  platform::PeiCoreSettings onePage;
  onePage.memorySize = platform::DefaultHobListSize + 0x2000;
  const Case cases[] = {
      {"a region copied", Log(Mechanism0(0x100), {{0x100, 768, 1}}), {}, placedAndRemoved},
      {"the only region invalid", Log(Mechanism0(0x100, 4), {{0x100, 4, 0x80000000}}), {}, placedAndRemoved},
      {"no pages for the second copy", Log(Mechanism1(0x40), {{0x200, 16, 1}, {0x400, 16, 2}}), onePage,
       placedAndRemoved},
      {"no pool: the SRAM is left decoding", Log(Mechanism0(0x100), {{0x100, 768, 1}}), noPool,
       {"0x10=FE600000", "0x04=2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CrashLogBoard board(c.log, c.core);
    board.OnModuleStack([] { CaptureCrashLog(); });
    EXPECT_EQ(SramConfigWrites(board.machine), c.writes);
    EXPECT_TRUE(board.machine.GuestErrors().Empty());
  }
}

TEST(CaptureCrashLog, ATableCountPastTheSramWindowIsReadOnlyAsFarAsTheWindowReaches) {
  // The table at 0xFFF8 claims 0x40000 regions; the 128 KiB window holds 0x4001 descriptors after
  // the count. What lies above the window belongs to no SRAM and must not be read as a table.
  auto settings = Log(Mechanism1(0xFFF8), {{0x300, 8, 0x77}});
  settings.crashLogSram.tableCount = 0x40000;
  CrashLogBoard board(settings);
  board.OnModuleStack([] { CaptureCrashLog(); });
  uint64_t highest = 0;
  for (const auto& record : board.machine.Log().Entries())
    if (record.kind == platform::AccessKind::Memory && (record.address >> 20) == 0xFE6)
      highest = std::max<uint64_t>(highest, record.address);
  EXPECT_EQ(highest, 0xFE61FFFCu) << "the last descriptor the window holds";
  EXPECT_EQ(board.machine.Log().Dropped(), 0u);
  const auto entries = board.HobEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 32u);
  EXPECT_EQ(CopyWord(entries[0].address, 7), 0x77u);
}

}  // namespace
