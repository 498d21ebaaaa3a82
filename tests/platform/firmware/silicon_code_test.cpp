// The silicon code stand-in as the module relies on it: both tables hold every catalogue block
// where FindConfigBlock finds it, each block large enough for every row the module's tables can
// write, visible defaults, the PPIs in their order, the board's absent names and trigger status;
// and the MP services stand-in's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "module/pi/guids.h"
#include "module/policy/cpu_policy_rows.h"
#include "module/policy/cpu_power_rows.h"
#include "module/policy/cpu_stage2_rows.h"
#include "module/policy/me_policy_rows.h"
#include "module/policy/pch_device_rows.h"
#include "module/policy/pch_policy_rows.h"
#include "module/policy/pch_port_rows.h"
#include "module/policy/pch_stage2_rows.h"
#include "platform/firmware/board_queries_ppi.h"
#include "platform/firmware/mp_services.h"
#include "tests/module/policy/policy_fixture.h"

namespace {

using policy_test::PolicyPlatform;

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

// Order counts: images are compared pair by pair, so the same blocks in another order are not the
// same. The size check comes first because the loop indexes b by the length of a.
bool SameImages(const std::vector<platform::PolicyBlockImage>& a, const std::vector<platform::PolicyBlockImage>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !SameGuid(a[i].guid, b[i].guid) || a[i].table != b[i].table || a[i].bytes != b[i].bytes)
      return false;
  return true;
}

TEST(SiliconCodeTables, EveryCatalogueBlockIsFoundInItsOwnTableOnly) {
  PolicyPlatform platform;
  PolicyTable* const pre = platform.Silicon().Table(PolicyStage::PreMem);
  PolicyTable* const post = platform.Silicon().Table(PolicyStage::PostMem);
  for (const ConfigBlockInfo& info : ConfigBlockCatalogue) {
    SCOPED_TRACE(info.Name);
    // The catalogue entry says which stage owns the block. Looking in the other table as well
    // catches a block that was placed in both.
    PolicyTable* const own = info.Table == PolicyStage::PreMem ? pre : post;
    PolicyTable* const other = info.Table == PolicyStage::PreMem ? post : pre;
    ConfigBlock* block = nullptr;
    // This has to be an ASSERT, as the block pointer is dereferenced below and would still be null
    // after a failed search.
    ASSERT_EQ(FindConfigBlock(own, info.Guid, &block), EFI_SUCCESS);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(block), platform.Silicon().BlockAt(*info.Guid));
    EXPECT_EQ(block->Header.Header.HobLength, info.Size);
    EXPECT_EQ(FindConfigBlock(other, info.Guid, &block), EFI_NOT_FOUND);
  }
}

TEST(SiliconCodeTables, HeaderLengthAndCountCoverTheBlocks) {
  PolicyPlatform platform;
  for (const auto stage : {PolicyStage::PreMem, PolicyStage::PostMem}) {
    const auto* table = reinterpret_cast<const uint8_t*>(platform.Silicon().Table(stage));
    const std::vector<platform::PolicyBlockImage> blocks = platform.Silicon().Snapshot(stage);
    // The expected length is the table header plus the full size of each block. The header keeps
    // it in 16 bits at offset 2, so a table that grew to 0x10000 bytes or more could not match.
    size_t length = sizeof(PolicyTable);
    for (const auto& block : blocks) length += block.bytes.size();
    EXPECT_EQ(ReadU16(table + 2), length);
    // The 16-bit word at 0x1E holds the number of blocks and has to agree with what the snapshot
    // finds.
    EXPECT_EQ(ReadU16(table + 0x1E), blocks.size());
    EXPECT_TRUE(SameImages(blocks, platform::DefaultBlockImages(stage))) << "a fresh table holds the defaults";
  }
}

// Defaults are visible: no block's data is all zero, so an untouched field stands out from a
// written 0 in a report.
TEST(SiliconCodeTables, DefaultsAreNotAllZero) {
  for (const ConfigBlockInfo& info : ConfigBlockCatalogue) {
    const std::vector<uint8_t> bytes = platform::DefaultBlockImage(info).bytes;
    // The search starts behind the block header, because the header holds a non-zero length and
    // would let a block with all-zero data pass.
    EXPECT_TRUE(std::any_of(bytes.begin() + ConfigBlockDataOffset, bytes.end(), [](uint8_t b) { return b != 0; }))
        << info.Name;
  }
}

// Every row of every mapping table the module has must land inside the block the silicon code
// made; a table or block size that drifts apart fails here instead of writing past a block.
template <UINTN N>
void ExpectRowsFit(const char* table, const PolicyRow (&rows)[N]) {
  // N is deduced from the array itself, so a row added to a table is checked without any change
  // here.
  for (UINTN i = 0; i < N; ++i) {
    // The id is checked before it is used to look up the catalogue. A failed ASSERT leaves only
    // this helper, so the caller still goes on to the next table.
    ASSERT_LT(rows[i].Block, ConfigBlockIdCount) << table << " row " << i << " names a block outside the catalogue";
    const ConfigBlockInfo* block = &CatalogueEntry(rows[i].Block);
    ASSERT_NE(block, nullptr) << table << " row " << i << " names a block outside the catalogue";
    // The row end is exclusive, so equality is allowed: a four-byte field at 0x1C ends at 0x20 and
    // just fits a block of 0x20 bytes.
    EXPECT_LE(PolicyRowEnd(rows[i]), block->Size) << table << " row " << i;
  }
}

// A group run once per entry reaches as far as its last entry.
template <UINTN N>
void ExpectEntryRowsFit(const char* table, const PolicyRow (&rows)[N], UINTN entries) {
  for (UINTN i = 0; i < N; ++i) {
    ASSERT_LT(rows[i].Block, ConfigBlockIdCount) << table << " row " << i << " names a block outside the catalogue";
    // The entry count is part of the row end, so raising a count constant in the module widens the
    // checked reach and can fail here with the rows unchanged.
    EXPECT_LE(PolicyRowEnd(rows[i], entries), CatalogueEntry(rows[i].Block).Size) << table << " row " << i;
  }
}

// The tables are listed by hand, so a new row table is checked only once it is added here. One
// that the module runs per entry belongs in ExpectEntryRowsFit with its entry count, since
// ExpectRowsFit does not take the repeats into account.
TEST(SiliconCodeTables, BlocksHoldEveryRowOfTheModule) {
  ExpectRowsFit("MeSetupRows", MeSetupRows);
  ExpectRowsFit("MeOverrideRows", MeOverrideRows);
  ExpectRowsFit("CpuPolicyRows", CpuPolicyRows);
  ExpectRowsFit("CpuPowerRows", CpuPowerRows);
  ExpectRowsFit("CpuPerThreadRows", CpuPerThreadRows);
  ExpectRowsFit("CpuPerThreadFlagRows", CpuPerThreadFlagRows);
  ExpectRowsFit("CpuFeatureRows", CpuFeatureRows);
  ExpectRowsFit("CpuFeatureGroupRows", CpuFeatureGroupRows);

  ExpectRowsFit("PchSwitchARows", PchSwitchARows);
  ExpectRowsFit("PchSwitchBRows", PchSwitchBRows);
  ExpectRowsFit("PchSwitchCRows", PchSwitchCRows);
  ExpectRowsFit("PchSwitchDRows", PchSwitchDRows);
  ExpectRowsFit("PchSwitchERows", PchSwitchERows);
  ExpectRowsFit("PchSwitchFRows", PchSwitchFRows);
  ExpectRowsFit("PchPortSummaryRows", PchPortSummaryRows);
  ExpectRowsFit("PchStrapRows", PchStrapRows);
  ExpectRowsFit("PchModeRows", PchModeRows);
  ExpectRowsFit("PchInterruptRows", PchInterruptRows);
  ExpectRowsFit("PchGeneralRows", PchGeneralRows);
  ExpectRowsFit("PchEmmcRows", PchEmmcRows);
  ExpectRowsFit("PchTuningRows", PchTuningRows);
  ExpectRowsFit("PchPadPairRows", PchPadPairRows);
  ExpectRowsFit("PchRootPortBlockRows", PchRootPortBlockRows);
  ExpectEntryRowsFit("PchRootPortEntryRows", PchRootPortEntryRows, PchRootPortEntryCount);
  ExpectEntryRowsFit("PchRootPortLateEntryRows", PchRootPortLateEntryRows, PchRootPortEntryCount);
  ExpectRowsFit("PchRootPortSettingRows", PchRootPortSettingRows);
  ExpectEntryRowsFit("PchRootPortPairRows", PchRootPortPairRows, PchRootPortPairCount);
  ExpectRowsFit("PchRootPortListRows", PchRootPortListRows);
  ExpectRowsFit("PchRootPortStage2Rows", PchRootPortStage2Rows);
  ExpectEntryRowsFit("PchRootPortStage2EntryRows", PchRootPortStage2EntryRows, PchRootPortEntryCount);
  ExpectRowsFit("PchSeriesPortRows", PchSeriesPortRows);
  ExpectRowsFit("PchPinPortRows", PchPinPortRows);
  ExpectRowsFit("PchFlagSetRows", PchFlagSetRows);
  ExpectRowsFit("PchHdaRows", PchHdaRows);
  ExpectRowsFit("PchMaskValueRows", PchMaskValueRows);
  ExpectRowsFit("PchPadSelectRows", PchPadSelectRows);
  ExpectEntryRowsFit("PchPadSelectLargeEntryRows", PchPadSelectLargeEntryRows, PchPadLargeEntryCount);
  ExpectRowsFit("PchPadSelectLateRows", PchPadSelectLateRows);
  ExpectRowsFit("PchLevelsRows", PchLevelsRows);
  ExpectRowsFit("PchStage2Rows", PchStage2Rows);
}

// The fields the PCH code steps write outside any row table.
TEST(SiliconCodeTables, BlocksHoldThePchCodeStepFields) {
  // Start plus entry size times count gives the first byte behind the array, which may equal the
  // block size but not pass it.
  EXPECT_LE(PchBoardMapEntries + PchBoardMapEntrySize * PchBoardMapEntryCount, CatalogueEntry(PchBoardMapBlockId).Size);
  EXPECT_LE(PchPinSecondPorts + PchPinPortSize * PchPinSecondPortCount, CatalogueEntry(PchPinPortBlockId).Size);
  // These last three are single fields, so the number added is the field's width in bytes: four,
  // one and four.
  EXPECT_LE(PchHdaVerbTableList + 4, CatalogueEntry(PchHdaBlockId).Size);
  EXPECT_LE(PreMemHdaOptions + 1, CatalogueEntry(PreMemHdaBlockId).Size);
  EXPECT_LE(PreMemFeatureFlags + 4, CatalogueEntry(PreMemFeatureBlockId).Size);
}

TEST(SiliconCodeInstall, PpisInTheirOrderTriggerLast) {
  PolicyPlatform platform;  // installs no trigger
  // A second silicon code goes into the same core, so both policy PPIs end up installed twice and
  // the trigger once.
  platform::SiliconCode silicon;
  ASSERT_EQ(silicon.Install(platform.Core()), EFI_SUCCESS);
  std::vector<std::string> order;
  // The core's list is walked in its own order and each GUID is turned into its known name. PPIs
  // whose name lacks "Policy" are skipped, so others in the core do not disturb the expected list.
  for (const platform::PpiEntry& entry : platform.Core().Ppis().Ppis())
    for (const KnownGuid& known : KnownGuids)
      if (SameGuid(known.Guid, entry.guid) && std::string(known.Name).find("Policy") != std::string::npos)
        order.push_back(known.Name);
  // The fixture's own silicon code installed the first two already.
  EXPECT_EQ(order, (std::vector<std::string>{"PreMemPolicyPpi", "PostMemPolicyPpi", "PreMemPolicyPpi",
                                             "PostMemPolicyPpi", "PolicyTriggerPpi"}));
  auto* trigger = static_cast<const PolicyTriggerInterface*>(platform.Core().FindPpi(PolicyTriggerPpiGuid));
  ASSERT_NE(trigger, nullptr);
  // Instance 1 is the second PPI with this GUID. It has to be the table of the silicon code
  // installed here, as instance 0 belongs to the fixture.
  EXPECT_EQ(platform.Core().FindPpi(PostMemPolicyPpiGuid, 1), silicon.Table(PolicyStage::PostMem));
}

TEST(SiliconCodeInstall, BoardNamesWhatIsLeftOutAndWhatTheGateSays) {
  platform::BoardDescription board;
  board.absent = {"PostMemPolicyPpi", "BoardListPpi"};
  board.triggerStatus = EFI_UNSUPPORTED;
  const platform::SiliconCodeSettings settings = platform::SiliconCodeSettings::FromBoard(board);
  EXPECT_TRUE(settings.installPreMemPolicyPpi);
  EXPECT_FALSE(settings.installPostMemPolicyPpi);
  EXPECT_TRUE(settings.installPolicyTriggerPpi);

  policy_test::FixtureOptions options;
  options.silicon = settings;
  // The trigger has to be asked for, as the fixture does not install it by default.
  options.installTrigger = true;
  PolicyPlatform platform(options);
  EXPECT_NE(platform.Core().FindPpi(PreMemPolicyPpiGuid), nullptr);
  EXPECT_FALSE(platform.Core().IsInstalled(PostMemPolicyPpiGuid));
  auto* trigger = static_cast<const PolicyTriggerInterface*>(platform.Core().FindPpi(PolicyTriggerPpiGuid));
  ASSERT_NE(trigger, nullptr);
  // The status set on the board comes back unchanged from the gate, and the call is counted, so a
  // test can tell a refusal from a gate that was never asked.
  EXPECT_EQ(platform.Run([&] { return trigger->UpdateAllowed(); }), EFI_UNSUPPORTED);
  EXPECT_EQ(platform.Silicon().GateCalls(), 1u);

  const platform::BoardQuerySettings queries = platform::BoardQuerySettings::FromBoard(board);
  EXPECT_FALSE(queries.installBoardListPpi);
  EXPECT_TRUE(queries.installBoardSettingPpi);
}

TEST(SiliconCodeSnapshot, ShowsWhatTheModuleWrote) {
  PolicyPlatform platform;
  // The write goes to the last four bytes of the block, 0x1C up to its size of 0x20, so a snapshot
  // that cut the block short would show.
  platform.PresetDword(MeOptionBlockGuid, 0x1C, 0x12345678);
  for (const platform::PolicyBlockImage& image : platform.Silicon().Snapshot(PolicyStage::PostMem)) {
    if (image.name != "MeOptionBlock") continue;
    EXPECT_EQ(ReadU32(&image.bytes[0x1C]), 0x12345678u);
    EXPECT_EQ(image.bytes.size(), 0x20u);
    EXPECT_TRUE(SameGuid(image.guid, MeOptionBlockGuid));
  }
  // This also covers the loop above, which checks nothing if no image has the name. Exactly one
  // name means that the write reached no other block.
  EXPECT_EQ(platform.ChangedBlocks(PolicyStage::PostMem), (std::vector<std::string>{"MeOptionBlock"}));
}

// ---- Board-list stand-in: a list without its terminator is refused ----

TEST(BoardListStandIn, UnterminatedListIsRefused) {
  PolicyPlatform platform;
  platform::BoardQuerySettings settings;
  settings.list = {EFI_SUCCESS, 7};
  platform::BoardQueryPpis boards(settings);
  ASSERT_EQ(boards.Install(platform.Core()), EFI_SUCCESS);
  auto* list = static_cast<const BoardListInterface*>(platform.Core().FindPpi(BoardListPpiGuid));
  ASSERT_NE(list, nullptr);
  uint32_t result = 0;
  const PeiServicesPtr services = platform.Core().ServicesLocation();
  // 64 non-zero values and nothing after them that the stand-in may read as the end.
  const EFI_STATUS status = list->Query(services, &result, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u,
                                        1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u,
                                        1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u,
                                        1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u);
  // The refusal must leave the result alone: it stays 0 instead of becoming the 7 from the
  // settings.
  EXPECT_EQ(status, EFI_INVALID_PARAMETER);
  EXPECT_EQ(result, 0u);
  // The same query ended by a 0 is accepted, which shows that the missing terminator caused the
  // refusal and not the values.
  EXPECT_EQ(list->Query(services, &result, 3u, 0u), EFI_SUCCESS);
  EXPECT_EQ(result, 7u);
}

// ---- MP services stand-in ----

TEST(MpServicesStandIn, DescribesTheBoardsProcessors) {
  platform::BoardDescription board;
  // The upper 16 bits hold the cores and the lower 16 the threads, so 0x0002 and 0x0004 make four
  // logical processors with two threads on each core.
  board.msrs[0x35] = 0x00020004;  // 2 cores, 4 threads
  PolicyPlatform platform;
  platform::MpServices mp(platform::MpServicesSettings::FromBoard(board));
  ASSERT_EQ(mp.Install(platform.Core()), EFI_SUCCESS);
  auto* ppi = static_cast<const platform::EFI_PEI_MP_SERVICES_PPI*>(platform.Core().FindPpi(MpServicesPpiGuid));
  ASSERT_EQ(ppi, mp.Interface());
  const PeiServicesPtr services = platform.Core().ServicesLocation();

  UINTN count = 0, enabled = 0;
  EXPECT_EQ(ppi->GetNumberOfProcessors(services, ppi, &count, &enabled), EFI_SUCCESS);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(enabled, 4u);

  platform::EFI_PROCESSOR_INFORMATION info{};
  EXPECT_EQ(ppi->GetProcessorInfo(services, ppi, 0, &info), EFI_SUCCESS);
  // Processor 0 is the boot processor, so it carries the BSP bit besides enabled and healthy.
  // Processor 3 below must not have it.
  EXPECT_EQ(info.StatusFlag, platform::PROCESSOR_AS_BSP_BIT | platform::PROCESSOR_ENABLED_BIT |
                                 platform::PROCESSOR_HEALTH_STATUS_BIT);
  // Index 3 is the last processor. With two threads per core it is the second thread of the second
  // core, hence core 1 and thread 1.
  EXPECT_EQ(ppi->GetProcessorInfo(services, ppi, 3, &info), EFI_SUCCESS);
  EXPECT_EQ(info.ProcessorId, 3u);
  EXPECT_EQ(info.Location.Core, 1u);
  EXPECT_EQ(info.Location.Thread, 1u);
  EXPECT_EQ(info.StatusFlag & platform::PROCESSOR_AS_BSP_BIT, 0u);
  // Indexes run from 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(ppi->GetProcessorInfo(services, ppi, 4, &info), EFI_NOT_FOUND);

  // Starting from 99 proves that the call wrote the 0, which an untouched zero would not.
  UINTN me = 99;
  EXPECT_EQ(ppi->WhoAmI(services, ppi, &me), EFI_SUCCESS);
  EXPECT_EQ(me, 0u);
  EXPECT_EQ(ppi->WhoAmI(services, nullptr, &me), EFI_INVALID_PARAMETER);
}

TEST(MpServicesStandIn, AbsentNameLeavesItOut) {
  platform::BoardDescription board;
  board.absent = {"EFI_PEI_MP_SERVICES_PPI"};
  PolicyPlatform platform;
  platform::MpServices mp(platform::MpServicesSettings::FromBoard(board));
  // Leaving the PPI out is not an error: Install still succeeds, so only a lookup in the core
  // shows that it is absent.
  EXPECT_EQ(mp.Install(platform.Core()), EFI_SUCCESS);
  EXPECT_FALSE(platform.Core().IsInstalled(MpServicesPpiGuid));
}

}  // namespace
