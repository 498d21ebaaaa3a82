// UpdateCpuPolicyStage2: the per-thread region (size, alignment, failure), dynamic setting 218,
// and the feature rows whose second group depends on bit 10 that the first group just wrote.
#include <gtest/gtest.h>

#include <string>

#include "module/policy/cpu_policy_stage2.h"
#include "policy_fixture.h"

namespace {

using policy_test::PolicyPlatform;

// A dword that still reads as this fill was left alone by the update, which is how the cases below
// tell an unwritten field from a written one.
constexpr uint32_t CpuFill4 = 0xC5C5C5C5;

// A thread's share is 2^Shift pages and is aligned to its own size; Pages is that share times the
// thread count. Shift 2 with 4 threads gives 4 * 4 = 16 pages, aligned to 4 * 0x1000 = 0x4000.
struct RegionCase {
  const char* Label;
  uint8_t Shift;       // Cpu[0xEF]
  uint16_t Threads;    // MSR 0x35 bits 0-15
  uint32_t Pages;      // expected reservation, 0 for none
  uint32_t Alignment;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.Label; }

const RegionCase RegionCases[] = {
    {"FourThreadsOfFourPages", 2, 4, 16, 0x4000},
    {"OnePagePerThread", 0, 2, 2, 0x1000},
    {"ShiftSixteenReservesNothing", 16, 4, 0, 0},
    {"NoThreadsReservesNothing", 3, 0, 0, 0},
};

class PerThreadRegion : public testing::TestWithParam<RegionCase> {};

TEST_P(PerThreadRegion, ReservesAlignedSharesAndRecordsThem) {
  const RegionCase& c = GetParam();
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Cpu, 0xEF, c.Shift);
  // Bits 16-31 hold a 2 as well, so a thread count taken from the whole dword would be 0x20004
  // instead of 4 and the size check would fail.
  platform.SetMsr(0x35, 0x00020000u | c.Threads);
  // A nonzero preset makes the later zero at 0x24 proof of a write.
  platform.PresetDword(CpuPerThreadMemoryBlockGuid, 0x24, 0xDEADBEEF);

  EXPECT_EQ(platform.Run([] { return UpdateCpuPolicyStage2(); }), EFI_SUCCESS);

  const uint32_t address = platform.Field(CpuPerThreadMemoryBlockGuid, 0x20, 4);
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x24, 4), 0u) << "the high dword is cleared";
  // Without a region both address and size stay 0. The return also keeps the modulo below from
  // dividing by an Alignment of 0.
  if (c.Pages == 0) {
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x28, 4), 0u);
    return;
  }
  EXPECT_NE(address, 0u);
  EXPECT_EQ(address % c.Alignment, 0u);
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x28, 4), c.Pages * 0x1000);
  EXPECT_EQ(platform.Core().Memory().StateOf(address), platform::MemoryArena::PageState::Allocated);
  // The last byte of the region is checked as well as the first, so a reservation shorter than the
  // recorded size shows up.
  EXPECT_EQ(platform.Core().Memory().StateOf(address + c.Pages * 0x1000 - 1),
            platform::MemoryArena::PageState::Allocated);
  ASSERT_FALSE(platform.Core().Records().pageAllocations.empty());
  EXPECT_EQ(platform.Core().Records().pageAllocations[0].memoryType, 0u) << "reserved memory, kept from the OS";
}

INSTANTIATE_TEST_SUITE_P(Shares, PerThreadRegion, testing::ValuesIn(RegionCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// 2^15 pages for each of 65535 threads cannot be had: the fields stay 0 and the update succeeds.
TEST(CpuPolicyStage2, FailedReservationLeavesZeros) {
  PolicyPlatform platform;
  // 65535 * 2^15 is 0x7FFF8000 pages, close to 8 TiB, far beyond what a 32-bit address can reach.
  platform.SetByte(PolicyVariable::Cpu, 0xEF, 15);
  platform.SetMsr(0x35, 0xFFFF);
  EXPECT_EQ(platform.Run([] { return UpdateCpuPolicyStage2(); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x20, 4), 0u);
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x28, 4), 0u);
}

// A block that records too small a size for both fields gets neither, and no memory is reserved
// that nobody would be told about.
TEST(CpuPolicyStage2, BlockTooShortForTheRegionReservesNothing) {
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Cpu, 0xEF, 2);
  platform.SetMsr(0x35, 4);
  WriteU16(platform.BlockAddress(CpuPerThreadMemoryBlockGuid) + 2, 0x2A);  // ends inside the size field at 0x28
  EXPECT_EQ(platform.Run([] { return UpdateCpuPolicyStage2(); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x20, 4), 0u) << "as the rows cleared it";
  EXPECT_TRUE(platform.Core().Records().pageAllocations.empty());
}

TEST(CpuPolicyStage2, SetsDynamicSetting218FromCpuED) {
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Cpu, 0xED, 0x5A);
  platform.SetMsr(0x35, 1);
  (void)platform.Run([] { return UpdateCpuPolicyStage2(); });
  // Exactly one setting is written; the assertion also guards the index 0 used below.
  ASSERT_EQ(platform.Pcds().Writes().size(), 1u);
  EXPECT_EQ(platform.Pcds().Writes()[0].token, 218u);
  EXPECT_EQ(platform.Pcds().Writes()[0].access, platform::PcdAccess::Set8);
  EXPECT_EQ(platform.Pcds().Writes()[0].value, 0x5Au);
}

struct FeatureCase {
  const char* Label;
  uint8_t Cpu14;  // bit 10 of CpuFeatureBlock dword 0x1C
  uint16_t Offset;
  unsigned Width;
  uint32_t Mask;
  uint32_t Expected;
};

void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.Label; }

// Every CpuSetup byte the feature rows read is 1 (0x51.. words are 0x0101) but Cpu[0x14].
const FeatureCase FeatureCases[] = {
    // Bits 15 and 16 are nobody's: they keep the default 0xC5C5C5C5, which has them set.
    {"FlagsWithGroup", 1, 0x1C, 4, 0x00FFFFFF, 0x00FFFFFF},
    // Without bit 10 the group's bits 12, 13, 14, 17 and 18 keep the default too (14 and 18 set).
    {"FlagsWithoutGroup", 0, 0x1C, 4, 0x00FFFFFF, 0x00FFFFFF & ~((1u << 10) | (1u << 12) | (1u << 13) | (1u << 17))},
    {"TopByteFromCpu44", 1, 0x1F, 1, 0xFF, 0x01},
    {"GroupDword34", 1, 0x34, 4, 0xFFFFFFFF, 1},
    {"GroupDword34SkippedWithoutBit10", 0, 0x34, 4, 0xFFFFFFFF, CpuFill4},
    {"GroupDword44SkippedWithoutBit10", 0, 0x44, 4, 0xFFFFFFFF, CpuFill4},
    {"GroupWord28", 1, 0x28, 2, 0xFFFF, 0x0101},
    {"FirstGroupDword2C", 0, 0x2C, 4, 0xFFFFFFFF, 1},
    {"FirstGroupDword4C", 0, 0x4C, 4, 0xFFFFFFFF, 1},
};

class CpuFeatureRows : public testing::TestWithParam<FeatureCase> {};

TEST_P(CpuFeatureRows, SecondGroupFollowsBit10) {
  const FeatureCase& c = GetParam();
  PolicyPlatform platform;
  // Offsets 0x09 to 0x17F become 1. A byte widened to a dword then reads 1, while a dword copied
  // whole would read 0x01010101, so the expected values tell the two apart.
  for (uint32_t offset = 0x09; offset < 0x180; ++offset) platform.SetByte(PolicyVariable::Cpu, offset, 1);
  // Has to follow the loop, which also writes 0x14 and 0xEF.
  platform.SetByte(PolicyVariable::Cpu, 0x14, c.Cpu14);
  // Shift 16 reserves nothing, so these rows run without a per-thread region.
  platform.SetByte(PolicyVariable::Cpu, 0xEF, 16);
  (void)platform.Run([] { return UpdateCpuPolicyStage2(); });
  // The mask drops bits that a case doesn't judge: the flag cases leave out the top byte of dword
  // 0x1C, which comes from Cpu[0x44] and has its own case at 0x1F.
  EXPECT_EQ(platform.Field(CpuFeatureBlockGuid, c.Offset, c.Width) & c.Mask, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CpuFeatureRows, testing::ValuesIn(FeatureCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(CpuPolicyStage2, PerThreadFlags) {
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Cpu, 0xEF, 16);
  for (uint32_t offset : {0xEEu, 0xBBu, 0xBFu, 0xF2u}) platform.SetByte(PolicyVariable::Cpu, offset, 1);
  (void)platform.Run([] { return UpdateCpuPolicyStage2(); });
  // Bits 4, 3, 0 and 6 set; 5, 2 and 1 cleared by Cpu[0xF0], Cpu[0xBC], Cpu[0xC0] = 0.
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x1C, 4) & 0x7F, 0x59u);
  // Bits 7 to 31 keep the fill, which shows that the flags are merged into the dword and don't
  // replace it.
  EXPECT_EQ(platform.Field(CpuPerThreadMemoryBlockGuid, 0x1C, 4) & ~0x7Fu, CpuFill4 & ~0x7Fu);
}

}  // namespace
