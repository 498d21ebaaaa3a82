#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "integration/boot_test_support.h"
#include "module/pi/guids.h"
#include "platform/board/scenario_loader.h"
#include "platform/report/model/cache_map.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"

namespace {

using platform::BootReport;
using platform::CacheMapRange;

constexpr uint64_t FourGib = 0x100000000;
constexpr uint64_t AddressSpaceEnd = uint64_t{1} << 39;
constexpr uint32_t UC = 0, WP = 5, WB = 6;

BootReport BootBoard(const platform::BoardDescription& board) {
  return platform::Boot(board, peisim::LinkedModuleImage());
}

// The last value the boot wrote to each MTRR register.
std::optional<uint64_t> LastWrite(const BootReport& report, uint32_t index) {
  std::optional<uint64_t> value;
  for (const auto& write : report.msrWrites)
    if (write.index == index) value = write.value;
  return value;
}

size_t MtrrWrites(const BootReport& report) {
  return static_cast<size_t>(std::count_if(report.msrWrites.begin(), report.msrWrites.end(),
                                           [](const auto& write) { return platform::IsMtrrMsr(write.index); }));
}

// The PCD writes of the end-of-PEI set-up: every write but the one the board set-up makes at entry
// (token 129, a Setup byte).
// The writes of the end of PEI: not the board's early Setup copy (token 129), nor the microcode
// patch that the board step records through the PI PCD service.
std::vector<platform::PcdWriteReport> EndOfPeiPcdWrites(const BootReport& report) {
  std::vector<platform::PcdWriteReport> writes;
  for (const auto& write : report.pcdWrites)
    if (write.token != 129 && !write.tokenSpace) writes.push_back(write);
  return writes;
}

const platform::HobReport* FindHob(const BootReport& report, const std::string& name) {
  for (const auto& hob : report.hobs)
    if (hob.name == name) return &hob;
  return nullptr;
}

std::vector<const platform::HobReport*> ResourceHobs(const BootReport& report) {
  std::vector<const platform::HobReport*> hobs;
  for (const auto& hob : report.hobs)
    if (hob.type == EFI_HOB_TYPE_RESOURCE_DESCRIPTOR) hobs.push_back(&hob);
  return hobs;
}

template <typename T>
T DataAt(const platform::HobReport& hob, size_t offset) {
  T value{};
  std::memcpy(&value, hob.data.data() + offset, sizeof(T));
  return value;
}

const std::vector<CacheMapRange> DefaultCacheMap = {
    {0, 0xA0000, WB},
    {0xA0000, 0xC0000, UC},
    {0xC0000, 0x100000, WP},
    {0x100000, 0x7B800000, WB},
    {0x7B800000, FourGib, UC},
    {FourGib, AddressSpaceEnd, WB},
};

TEST(EndOfPeiBoot, DefaultBootWritesTheLegacyFixedRangesAndThePairsForItsSmram) {
  const BootReport report = BootWith({});
  EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success");

  const uint32_t fixed[] = {0x250, 0x258, 0x259, 0x268, 0x269, 0x26A, 0x26B, 0x26C, 0x26D, 0x26E, 0x26F};
  const uint64_t fixedValues[] = {0x0606060606060606, 0x0606060606060606, 0};
  for (size_t i = 0; i < 11; ++i)
    EXPECT_EQ(LastWrite(report, fixed[i]), i < 3 ? fixedValues[i] : 0x0505050505050505) << std::hex << fixed[i];

  const uint64_t pairs[10][2] = {{0x80000000, 0x7F80000800}, {0x7C000000, 0x7FFC000800}, {0x7B800000, 0x7FFF800800}};
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(LastWrite(report, 0x200 + 2 * i), pairs[i][0]) << "pair " << i;
    EXPECT_EQ(LastWrite(report, 0x201 + 2 * i), pairs[i][1]) << "pair " << i;
  }
  // The map goes on with the last write.
  ASSERT_FALSE(report.msrWrites.empty());
  EXPECT_EQ(report.msrWrites.back().index, 0x2FFu);
  EXPECT_EQ(report.msrWrites.back().value, 0xC06u);
  // No variable pair beyond the ten the processor has.
  EXPECT_FALSE(LastWrite(report, 0x214).has_value());
  EXPECT_TRUE(ResourceHobs(report).empty());
}

TEST(EndOfPeiBoot, ReportsTheDefaultCacheMapInTextAndJson) {
  const BootReport report = BootWith({});
  EXPECT_EQ(report.cacheMap, DefaultCacheMap);

  const auto json = platform::ReportToJson(report);
  ASSERT_TRUE(json.contains("cacheMap"));
  ASSERT_EQ(json["cacheMap"].size(), DefaultCacheMap.size());
  const nlohmann::ordered_json uncacheable = {{"base", "0x000000007B800000"}, {"end", "0x0000000100000000"}, {"type", "UC"}};
  EXPECT_EQ(json["cacheMap"][4], uncacheable);
  EXPECT_EQ(json["cacheMap"][5]["end"], "0x0000008000000000");

  const std::string text = platform::ReportToText(report);
  EXPECT_NE(text.find("[0x007B800000, 0x0100000000)  UC"), std::string::npos) << text;
  EXPECT_NE(text.find("[0x00000C0000, 0x0000100000)  WP"), std::string::npos) << text;
}

TEST(EndOfPeiBoot, S3ResumeLeavesTheCacheMapAloneAndStillPublishesTheWindows) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.bootMode = 0x11;
  // SMRAM whose end would need rounding, so that a cache set-up that ran would publish a HOB.
  board.smram.descriptors = {{0x7B000000, 0x7B000000, 0xA00000, 0x0A}};
  const BootReport report = BootBoard(board);

  EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success");
  EXPECT_EQ(MtrrWrites(report), 0u);
  EXPECT_TRUE(report.cacheMap.empty());
  EXPECT_TRUE(ResourceHobs(report).empty());
  EXPECT_NE(FindHob(report, "ResourceWindowHob"), nullptr);
  EXPECT_EQ(EndOfPeiPcdWrites(report).size(), 4u);
  EXPECT_NE(platform::ReportToText(report).find("(MTRRs not written)"), std::string::npos);
}

TEST(EndOfPeiBoot, SmramEndingOffAPowerOfTwoIsRoundedAndReported) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.smram.descriptors = {{0x7B000000, 0x7B000000, 0xA00000, 0x0A}};
  const BootReport report = BootBoard(board);

  const auto hobs = ResourceHobs(report);
  ASSERT_EQ(hobs.size(), 1u);
  EXPECT_EQ(hobs[0]->length, 48);
  EXPECT_EQ(DataAt<uint32_t>(*hobs[0], 0x10), 5u);       // reserved memory
  EXPECT_EQ(DataAt<uint32_t>(*hobs[0], 0x14), 0x403u);   // present, initialized, uncacheable
  EXPECT_EQ(DataAt<uint64_t>(*hobs[0], 0x18), 0x7B800000u);
  EXPECT_EQ(DataAt<uint64_t>(*hobs[0], 0x20), 0x200000u);
  EXPECT_EQ(report.cacheMap, DefaultCacheMap);
}

TEST(EndOfPeiBoot, WithoutSmramDescriptorsTheFirstFourGibAreUncacheable) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.absent.insert("SmramDescriptorHob");
  const BootReport report = BootBoard(board);
  EXPECT_EQ(report.cacheMap, (std::vector<CacheMapRange>{{0, FourGib, UC}, {FourGib, AddressSpaceEnd, WB}}));
}

TEST(EndOfPeiBoot, PublishesTheResourceWindowHobFromThePcdTokens) {
  struct Case {
    std::vector<std::string> sets;
    uint64_t window;  // base of both windows above 4 GiB, 0 when SaSetup does not ask for them
  } cases[] = {{{}, 0}, {{"Sa[0x86]=1"}, 0x4000000000}, {{"Sa[0x3C]=0x0F"}, 0x4000000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sets));
    const BootReport report = BootWith(c.sets);
    const platform::HobReport* hob = FindHob(report, "ResourceWindowHob");
    ASSERT_NE(hob, nullptr);
    ASSERT_EQ(hob->length, 200);
    // Data offsets are HOB offsets less the 24-byte GUID-HOB header.
    EXPECT_EQ(DataAt<uint16_t>(*hob, 0x00), 0x0808);
    EXPECT_EQ(DataAt<uint32_t>(*hob, 0x04), 0x02790279u);
    EXPECT_EQ(DataAt<uint32_t>(*hob, 0x08), 0x01540154u);
    EXPECT_EQ(DataAt<uint64_t>(*hob, 0x10), c.window);
    EXPECT_EQ(DataAt<uint64_t>(*hob, 0x18), c.window == 0 ? 0 : 0x7FFFFFFFFF);
    EXPECT_EQ(DataAt<uint64_t>(*hob, 0x20), c.window);
    EXPECT_EQ(DataAt<uint64_t>(*hob, 0x28), c.window == 0 ? 0 : 0x7FFFFFFFFF);
    EXPECT_EQ(EndOfPeiPcdWrites(report).size(), c.window == 0 ? 4u : 8u);
  }
}

uint32_t TraceBufferField(const BootReport& report) {
  const platform::PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "SiOptionBlock");
  EXPECT_NE(block, nullptr);
  if (block == nullptr) return 0xFFFFFFFF;
  uint32_t value = 0;
  std::memcpy(&value, block->bytes.data() + 0x2C, sizeof(value));
  return value;
}

TEST(EndOfPeiBoot, TheTraceHubBufferIsReservedOnANormalBootAndRememberedOnS3) {
  const std::vector<std::string> wantsBuffer = {"Si[0x01]=1", "Sa[0x8B]=1", "Sa[0x8C]=1"};
  const BootReport normal = BootWith(wantsBuffer);
  const uint32_t reserved = TraceBufferField(normal);
  EXPECT_NE(reserved, 0u);
  EXPECT_EQ(reserved % 0x100000, 0u);

  EXPECT_EQ(TraceBufferField(BootWith({})), 0u);

  std::vector<std::string> resume = wantsBuffer;
  resume.insert(resume.end(), {"boot-mode=0x11", "TraceHubData.d[0]=0x4C000000"});
  EXPECT_EQ(TraceBufferField(BootWith(resume)), 0x4C000000u);
}

// A debug build: the policy update reserves the trace-hub buffer and records its base, and the
// pre-memory blocks make the end-of-PEI set-up cover exactly that buffer with an uncacheable range.
TEST(EndOfPeiBoot, TraceHubBufferOfADebugBuildIsUncacheable) {
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ApplyScenarioFile(board, "scenarios/trace-hub-buffer.toml");
  const platform::BootReport report = platform::Boot(board, peisim::LinkedModuleImage());

  const auto* siOption = report.policy.FindBlock(PolicyStage::PostMem, "SiOptionBlock");
  ASSERT_NE(siOption, nullptr);
  uint32_t base = 0;
  std::memcpy(&base, siOption->bytes.data() + 0x2C, 4);
  ASSERT_NE(base, 0u);
  ASSERT_EQ(base % 0x100000, 0u);

  const auto uncacheable = std::find_if(report.cacheMap.begin(), report.cacheMap.end(), [&](const auto& range) {
    return range.base == base;
  });
  ASSERT_NE(uncacheable, report.cacheMap.end());
  EXPECT_EQ(uncacheable->end, base + 0x100000u);
  EXPECT_EQ(uncacheable->type, 0u);

  // Without the pre-memory settings the buffer is still reserved but stays write-back.
  platform::BoardDescription setupOnly = board;
  setupOnly.policyPresets.clear();
  const platform::BootReport plain = platform::Boot(setupOnly, peisim::LinkedModuleImage());
  EXPECT_TRUE(std::none_of(plain.cacheMap.begin(), plain.cacheMap.end(),
                           [&](const auto& range) { return range.base == base; }));
}

// While the ME holds tracing, only trace hub 0's first buffer is the host's: the second one no
// longer counts towards the buffer that is reserved and made uncacheable.
TEST(EndOfPeiBoot, MeLockLeavesOnlyTheFirstTraceBuffer) {
  const auto uncacheableLength = [](const std::vector<std::string>& sets) -> uint64_t {
    platform::BoardDescription board = platform::DefaultBoard();
    platform::ApplyScenarioFile(board, "scenarios/trace-hub-buffer.toml");
    for (const auto& change : sets) platform::ApplySetOption(board, change);
    const platform::BootReport report = platform::Boot(board, peisim::LinkedModuleImage());
    const auto* siOption = report.policy.FindBlock(PolicyStage::PostMem, "SiOptionBlock");
    uint32_t base = 0;
    std::memcpy(&base, siOption->bytes.data() + 0x2C, 4);
    for (const auto& range : report.cacheMap)
      if (range.base == base && range.type == 0u) return range.end - range.base;
    return 0;
  };
  // Two buffers that the board's 16 MiB of permanent memory can hold, aligned to their size.
  const std::vector<std::string> twoBuffers = {"Sa[0x8D]=1", "policy:TraceHub0Block[0x1E]=1"};
  EXPECT_EQ(uncacheableLength(twoBuffers), 0x200000u);  // 1 MiB + 1 MiB
  std::vector<std::string> locked = twoBuffers;
  locked.push_back("device:me.status6c=2");
  EXPECT_EQ(uncacheableLength(locked), 0x100000u);
}

}  // namespace

namespace {

// The worked example: SMRAM, TOLUD and permanent memory all come from the scenario file.
TEST(EndOfPeiBoot, TheSmramExampleScenarioIsRoundedAndReportsItsWindow) {
  platform::BoardDescription board = platform::DefaultBoard();
  platform::ApplyScenarioFile(board, "scenarios/smram-rounding.toml");
  const BootReport report = BootBoard(board);
  EXPECT_TRUE(report.bootErrors.empty());

  const auto hobs = ResourceHobs(report);
  ASSERT_EQ(hobs.size(), 1u);
  EXPECT_EQ(DataAt<uint64_t>(*hobs[0], 0x18), 0x6B800000u);
  EXPECT_EQ(DataAt<uint64_t>(*hobs[0], 0x20), 0x200000u);
  EXPECT_EQ(report.cacheMap, (std::vector<CacheMapRange>{{0, 0xA0000, WB},
                                                          {0xA0000, 0xC0000, UC},
                                                          {0xC0000, 0x100000, WP},
                                                          {0x100000, 0x6B800000, WB},
                                                          {0x6B800000, FourGib, UC},
                                                          {FourGib, AddressSpaceEnd, WB}}));
  std::vector<std::pair<uint32_t, uint64_t>> windows;
  for (const auto& write : EndOfPeiPcdWrites(report)) windows.push_back({write.token, write.value});
  EXPECT_EQ(windows, (std::vector<std::pair<uint32_t, uint64_t>>{
                         {168, 0x70000000}, {35, 0xBFFFFFFF}, {17, 0x70000000}, {56, 0xBFFFFFFF}}));
}

// Descriptors at or below 1 MiB never count, and a board may describe no SMRAM at all.
TEST(EndOfPeiBoot, SmramDescriptorsFromTheNotation) {
  struct Case {
    const char* smram;
    std::vector<CacheMapRange> map;
  };
  const Case cases[] = {
      {"smram=0xA0000+128K:0x0A,0x100000+1M", {{0, FourGib, UC}, {FourGib, AddressSpaceEnd, WB}}},
      {"smram=none", {{0, FourGib, UC}, {FourGib, AddressSpaceEnd, WB}}},
      {"smram=0x7B000000+8M:0x0A", DefaultCacheMap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.smram);
    const BootReport report = BootWith({c.smram});
    EXPECT_EQ(report.cacheMap, c.map);
    EXPECT_TRUE(ResourceHobs(report).empty());
  }
}

}  // namespace
