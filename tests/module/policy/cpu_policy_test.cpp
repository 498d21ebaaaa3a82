// UpdateCpuPolicy with its power and ratio part: Setup values in, block fields out, including the
// milliwatt conversion, signed(), the MSR-derived limits, the conditional rows and the ratio count
// held to the 40-entry array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/policy/cpu_policy.h"
#include "policy_fixture.h"

namespace {

using policy_test::PolicyPlatform;

// The part the cases run on: MSR 0xCE gives a maximum non-turbo ratio of 0x14 and a maximum
// efficiency ratio of 8; MSR 0x1AD holds the turbo ratio limits 0x1C 0x1C 0x1A 0x1A 0x18 ...
constexpr uint64_t PlatformInfo = 0x0000080030001400;
constexpr uint64_t TurboRatioLimits = 0x181818181A1A1C1C;
constexpr uint32_t CpuFill4 = 0xC5C5C5C5;
constexpr uint32_t CpuFill2 = 0xC5C5;
constexpr uint32_t CpuFill1 = 0xC5;

using Write = policy_test::VariableWrite;
constexpr Write Cpu8(uint32_t offset, uint32_t value) { return {PolicyVariable::Cpu, offset, 1, value}; }
constexpr Write Cpu16(uint32_t offset, uint32_t value) { return {PolicyVariable::Cpu, offset, 2, value}; }
constexpr Write Cpu32(uint32_t offset, uint32_t value) { return {PolicyVariable::Cpu, offset, 4, value}; }
constexpr Write Setup8(uint32_t offset, uint32_t value) { return {PolicyVariable::Setup, offset, 1, value}; }

using Preset = policy_test::BlockPreset;

struct CpuCase {
  const char* Label;
  std::vector<Write> Writes;
  const EFI_GUID* Block;
  uint16_t Offset;
  unsigned Width;
  uint32_t Mask;
  uint32_t Expected;
  std::vector<Preset> Presets = {};
};

void PrintTo(const CpuCase& c, std::ostream* os) { *os << c.Label; }

const CpuCase CpuCases[] = {
    // CpuOptionBlock dword 0x28: bits 3-4 chosen by Cpu[0x177] and Cpu[0x178]; presets of 0x18 show
    // which combinations leave them alone.
    {"OptionBit0", {Cpu8(0xBA, 1)}, &CpuOptionBlockGuid, 0x28, 4, 0x1, 0x1},
    {"OptionBit1", {Cpu8(0xC1, 1)}, &CpuOptionBlockGuid, 0x28, 4, 0x2, 0x2},
    {"Option177ZeroClearsBoth", {Cpu8(0x177, 0)}, &CpuOptionBlockGuid, 0x28, 4, 0x18, 0x00, {{&CpuOptionBlockGuid, 0x28, 0x18}}},
    {"Option178ZeroSetsBit4", {Cpu8(0x177, 1), Cpu8(0x178, 0)}, &CpuOptionBlockGuid, 0x28, 4, 0x18, 0x10},
    {"Option178OneSetsBit3", {Cpu8(0x177, 1), Cpu8(0x178, 1)}, &CpuOptionBlockGuid, 0x28, 4, 0x18, 0x08},
    {"Option178OtherLeavesBits", {Cpu8(0x177, 1), Cpu8(0x178, 2)}, &CpuOptionBlockGuid, 0x28, 4, 0x18, 0x18, {{&CpuOptionBlockGuid, 0x28, 0x18}}},
    {"Option177OtherLeavesBits", {Cpu8(0x177, 2), Cpu8(0x178, 0)}, &CpuOptionBlockGuid, 0x28, 4, 0x18, 0x18, {{&CpuOptionBlockGuid, 0x28, 0x18}}},
    // CpuPowerMgmtBlock from the standard rows.
    {"PowerByte28", {Cpu8(0x7F, 0x42)}, &CpuPowerMgmtBlockGuid, 0x28, 1, 0xFF, 0x42},
    {"PowerDword3C", {Cpu32(0x116, 0x12345678)}, &CpuPowerMgmtBlockGuid, 0x3C, 4, 0xFFFFFFFF, 0x12345678},
    {"PowerBits19And20", {Cpu8(0x11A, 1), Cpu8(0x11B, 0)}, &CpuPowerMgmtBlockGuid, 0x1C, 4, 0x180000, 0x080000},
    // Power limits in milliwatts become eighths of a watt.
    {"Limit15WattsIs120", {Cpu32(0x17, 15000), Cpu8(0x1B, 1)}, &CpuPowerMgmtBlockGuid, 0x2C, 2, 0xFFFF, 120},
    {"LimitNeedsItsEnable", {Cpu32(0x17, 15000), Cpu8(0x1B, 0)}, &CpuPowerMgmtBlockGuid, 0x2C, 2, 0xFFFF, CpuFill2},
    {"LimitTimeNeedsItsEnable", {Cpu8(0x1C, 28), Cpu8(0x1B, 0)}, &CpuPowerMgmtBlockGuid, 0x34, 4, 0xFFFFFFFF, CpuFill4},
    {"LimitTimeZeroExtended", {Cpu8(0x1C, 28), Cpu8(0x1B, 1)}, &CpuPowerMgmtBlockGuid, 0x34, 4, 0xFFFFFFFF, 28},
    {"ConversionTruncates", {Cpu32(0x1E, 124)}, &CpuPowerMgmtBlockGuid, 0x2E, 2, 0xFFFF, 0},
    {"Limit3BitRange", {Cpu8(0x22, 1), Cpu8(0x28, 0x1FF & 0xFF)}, &CpuPowerMgmtBlockGuid, 0x1C, 4, 0x1FE00, 0x1FE00},
    {"Limit3RangeNeedsEnable", {Cpu8(0x22, 0), Cpu8(0x28, 0)}, &CpuPowerMgmtBlockGuid, 0x1C, 4, 0x1FE00, CpuFill4 & 0x1FE00},
    {"Limit4Word", {Cpu8(0x2A, 1), Cpu32(0x2B, 60000)}, &CpuPowerMgmtBlockGuid, 0x32, 2, 0xFFFF, 480},
    // Byte 0x29: bits 0 and 2 to 6 come from Setup, bits 1 and 7 keep the default (0xC5).
    {"BitsOfByte29", {Cpu8(0x0E, 1), Cpu8(0x11, 3)}, &CpuPowerMgmtBlockGuid, 0x29, 1, 0xFF, 0x80 | 0x04 | 0x20},
    // Turbo ratios: a Setup value at or above the maximum non-turbo ratio wins over MSR 0x1AD.
    {"TurboBelowNonTurboKeepsMsr", {Cpu8(0xD6, 0x13)}, &CpuPowerMgmtBlockGuid, 0x20, 1, 0xFF, 0x1C},
    {"TurboAtNonTurboTakesSetup", {Cpu8(0xD6, 0x14)}, &CpuPowerMgmtBlockGuid, 0x20, 1, 0xFF, 0x14},
    {"TurboLastByteFromMsr", {}, &CpuPowerMgmtBlockGuid, 0x24, 4, 0xFFFFFFFF, 0x18181818},
    // Ratio block.
    {"MinRatioRaisedToEfficiency", {Cpu8(0x81, 4)}, &CpuRatioBlockGuid, 0x1C, 1, 0xFF, 8},
    {"MinRatioFromSetup", {Cpu8(0x81, 12)}, &CpuRatioBlockGuid, 0x1C, 1, 0xFF, 12},
    {"RatioCount", {Cpu8(0x80, 3)}, &CpuRatioBlockGuid, 0x1D, 1, 0xFF, 3},
    {"RatioCountHeldTo40", {Cpu8(0x80, 200)}, &CpuRatioBlockGuid, 0x1D, 1, 0xFF, 40},
    {"RatioArrayStopsAtCount", {Cpu8(0x80, 2), Cpu8(0x81, 9), Cpu8(0x82, 10), Cpu8(0x83, 11)}, &CpuRatioBlockGuid, 0x24, 4, 0xFFFFFF, 0xC50A09},
    {"SecondArrayNeedsMoreThan16", {Cpu8(0x80, 16), Cpu8(0xA9, 0x33)}, &CpuRatioBlockGuid, 0x4C, 1, 0xFF, CpuFill1},
    {"SecondArrayAt17", {Cpu8(0x80, 17), Cpu8(0xA9, 0x33)}, &CpuRatioBlockGuid, 0x4C, 1, 0xFF, 0x33},
    // Without the limit, a count of 60 would carry Cpu[0xB9] over the first power group's byte.
    {"LargeCountSparesPowerGroup", {Cpu8(0x80, 60), Cpu8(0x63, 0x11), Cpu8(0xB9, 0x99)}, &CpuRatioBlockGuid, 0x5C, 1, 0xFF, 0x11},
    {"RatioBit0", {Cpu8(0x45, 1)}, &CpuRatioBlockGuid, 0x74, 4, 0x3, 0x1},
    {"RatioBit1ClearedBy45", {Cpu8(0x45, 1), Cpu8(0x46, 1)}, &CpuRatioBlockGuid, 0x74, 4, 0x2, 0x0},
    {"RatioBit1ClearedBySetup609", {Setup8(0x609, 1), Cpu8(0x46, 1)}, &CpuRatioBlockGuid, 0x74, 4, 0x2, 0x0},
    {"RatioBit1FromCpu46", {Setup8(0x609, 2), Cpu8(0x46, 1)}, &CpuRatioBlockGuid, 0x74, 4, 0x2, 0x2},
    {"PowerGroup2Word", {Cpu32(0x5B + 20, 8000)}, &CpuRatioBlockGuid, 0x60 + 16, 2, 0xFFFF, 64},
    {"PowerGroup1Byte", {Cpu8(0x64 + 10, 0x5E)}, &CpuRatioBlockGuid, 0x5D + 8, 1, 0xFF, 0x5E},
    // Power-limit block.
    {"PowerLimitRange", {Cpu8(0x36, 0xAB), Cpu8(0x31, 1), Cpu8(0x37, 0)}, &CpuPowerLimitBlockGuid, 0x1C, 4, 0x3FF, 0x157},
    {"PowerLimitWord24", {Cpu16(0xF8, 848)}, &CpuPowerLimitBlockGuid, 0x24, 2, 0xFFFF, 848},
    // Domain block: signed() and element 0 of the domain arrays.
    {"NegativeOffset", {Cpu16(0xF5, 100), Cpu8(0xF7, 1)}, &CpuDomainBlockGuid, 0xB8, 2, 0xFFFF, 0xFF9C},
    {"PositiveOffsetForFlagTwo", {Cpu16(0xF5, 100), Cpu8(0xF7, 2)}, &CpuDomainBlockGuid, 0xB8, 2, 0xFFFF, 100},
    {"DomainArraysNeedFA", {Cpu8(0xFA, 0), Cpu16(0xFF, 0x1234)}, &CpuDomainBlockGuid, 0x46, 2, 0xFFFF, CpuFill2},
    {"DomainArrayWord", {Cpu8(0xFA, 2), Cpu16(0xFF, 0x1234)}, &CpuDomainBlockGuid, 0x46, 2, 0xFFFF, 0x1234},
    {"DomainByteZeroExtendedToWord", {Cpu8(0xFA, 2), Cpu8(0x107, 0x80)}, &CpuDomainBlockGuid, 0x82, 2, 0xFFFF, 0x0080},
    {"DomainSignedElement", {Cpu8(0xFA, 2), Cpu16(0x109, 1), Cpu8(0x10B, 1)}, &CpuDomainBlockGuid, 0x64, 2, 0xFFFF, 0xFFFF},
    {"DomainWordNeedsItself", {Cpu8(0xFA, 2), Cpu16(0x10C, 0)}, &CpuDomainBlockGuid, 0x6E, 2, 0xFFFF, CpuFill2},
    {"DomainDwordGatedBy10E", {Cpu8(0xFA, 2), Cpu16(0x10E, 0), Cpu32(0x111, 7)}, &CpuDomainBlockGuid, 0xBC, 4, 0xFFFFFFFF, CpuFill4},
    {"DomainDwordWith10E", {Cpu8(0xFA, 2), Cpu16(0x10E, 5), Cpu32(0x111, 7)}, &CpuDomainBlockGuid, 0xBC, 4, 0xFFFFFFFF, 7},
    {"DomainWordFBWithoutFA", {Cpu8(0xFA, 0), Cpu16(0xFB, 9)}, &CpuDomainBlockGuid, 0x32, 2, 0xFFFF, 9},
    {"DomainLastBytes", {Cpu8(0x197, 1), Cpu8(0x198, 2), Cpu8(0x199, 3)}, &CpuDomainBlockGuid, 0xD8, 4, 0xFFFFFF, 0x030201},
};

class CpuPolicyCases : public testing::TestWithParam<CpuCase> {};

TEST_P(CpuPolicyCases, SetupValueReachesItsField) {
  const CpuCase& c = GetParam();
  PolicyPlatform platform;
  platform.SetMsr(0xCE, PlatformInfo);
  platform.SetMsr(0x1AD, TurboRatioLimits);
  platform.SetByte(PolicyVariable::Setup, 0, 0);  // stored, so that only the named bytes differ
  platform.SetByte(PolicyVariable::Cpu, 0, 0);
  for (const Write& w : c.Writes) platform.Store(w);
  for (const Preset& p : c.Presets) platform.PresetDword(*p.Block, p.Offset, p.Dword);

  EXPECT_EQ(platform.Run([] { return UpdateCpuPolicy(); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(*c.Block, c.Offset, c.Width) & c.Mask, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CpuPolicyCases, testing::ValuesIn(CpuCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// Only the five CPU blocks of the standard update may change, and the stage-2 blocks stay.
TEST(CpuPolicy, WritesOnlyItsBlocks) {
  PolicyPlatform platform;
  platform.SetMsr(0xCE, PlatformInfo);
  platform.SetMsr(0x1AD, TurboRatioLimits);
  platform.SetByte(PolicyVariable::Cpu, 0xBA, 0);
  (void)platform.Run([] { return UpdateCpuPolicy(); });
  const std::vector<std::string> expected = {"CpuOptionBlock", "CpuPowerMgmtBlock", "CpuRatioBlock", "CpuDomainBlock",
                                             "CpuPowerLimitBlock"};
  EXPECT_EQ(platform.ChangedBlocks(PolicyStage::PostMem), expected);
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PreMem).empty());
}

// "CpuSetup" missing: the rows run on zeros, not on the pattern the module stack was filled with.
TEST(CpuPolicy, MissingCpuSetupMapsZeros) {
  PolicyPlatform platform;
  platform.SetMsr(0xCE, 0);
  platform.SetMsr(0x1AD, 0);
  (void)platform.Run([] { return UpdateCpuPolicy(); });
  EXPECT_EQ(platform.Field(CpuPowerLimitBlockGuid, 0x24, 2), 0u);
  EXPECT_EQ(platform.Field(CpuPowerMgmtBlockGuid, 0x3C, 4), 0u);
  EXPECT_EQ(platform.Field(CpuDomainBlockGuid, 0xB4, 4), 0u);
  EXPECT_EQ(platform.Field(CpuPowerMgmtBlockGuid, 0x2C, 2), CpuFill2) << "the Cpu[0x1B] condition reads 0 too";
}

// Both parts of the update map the same buffers: each variable is read once.
TEST(CpuPolicy, ReadsSetupAndCpuSetupOnceWithTheirSizes) {
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Setup, 0, 0);
  platform.SetByte(PolicyVariable::Cpu, 0, 0);
  (void)platform.Run([] { return UpdateCpuPolicy(); });
  const auto& reads = platform.Variables().Reads();
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].name, u"Setup");
  EXPECT_EQ(reads[0].sizeAsked, 3600u);
  EXPECT_EQ(reads[1].name, u"CpuSetup");
  EXPECT_EQ(reads[1].sizeAsked, 667u);
}

// The ratio registers are read once each, the turbo ratio limits first, and nothing else of the
// processor is asked.
TEST(CpuPolicy, ReadsEachRatioRegisterOnce) {
  PolicyPlatform platform;
  platform.SetMsr(0xCE, PlatformInfo);
  platform.SetMsr(0x1AD, TurboRatioLimits);
  (void)platform.Run([] { return UpdateCpuPolicy(); });
  std::vector<uint64_t> msrs;
  for (const platform::AccessRecord& record : platform.Machine().Log().Entries())
    if (record.kind == platform::AccessKind::Msr) msrs.push_back(record.address);
  EXPECT_EQ(msrs, (std::vector<uint64_t>{0x1AD, 0xCE}));
}

// A missing block skips its rows and no others.
TEST(CpuPolicy, MissingBlockSkipsOnlyItsRows) {
  PolicyPlatform platform;
  platform.SetMsr(0xCE, PlatformInfo);
  platform.SetMsr(0x1AD, TurboRatioLimits);
  platform.SetDword(PolicyVariable::Cpu, 0x17, 15000);
  platform.SetByte(PolicyVariable::Cpu, 0x1B, 1);
  platform.SetByte(PolicyVariable::Cpu, 0x80, 3);
  platform.HideBlock(CpuRatioBlockGuid);
  const std::vector<uint8_t> ratioBefore = platform.Block(CpuRatioBlockGuid);
  (void)platform.Run([] { return UpdateCpuPolicy(); });
  EXPECT_EQ(platform.Block(CpuRatioBlockGuid), ratioBefore);
  EXPECT_EQ(platform.Field(CpuPowerMgmtBlockGuid, 0x2C, 2), 120u);
}

}  // namespace
