// UpdateMePolicy: "MeSetup" bytes into MeOptionBlock dword 0x1C, the strap register at 0xFE001024
// that forces bits 4-5 to 2, and what happens without the variable, the block or the variable PPI.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "module/policy/me_policy.h"
#include "policy_fixture.h"

namespace {

using policy_test::FixtureOptions;
using policy_test::PolicyPlatform;

// The silicon default of MeOptionBlock dword 0x1C is the ME fill 0x3E3E3E3E: bits 0-1 = 2,
// bits 4-5 = 3, bit 6 = 0, so every row's effect is visible.
constexpr uint32_t DefaultOption = 0x3E3E3E3E;
constexpr uint32_t WrittenBits = 0x73;

struct MeCase {
  const char* Label;
  std::optional<uint8_t> Me12, Me10, Me0D;  // all absent: "MeSetup" is not stored
  uint8_t Strap;                            // the byte at 0xFE001024
  uint32_t ExpectedBits;                    // bits 0-1, 4-5 and 6 of dword 0x1C
  EFI_STATUS ExpectedStatus;
};

void PrintTo(const MeCase& c, std::ostream* os) { *os << c.Label; }

constexpr uint32_t Bits(uint32_t low2, uint32_t mid2, uint32_t bit6) { return low2 | (mid2 << 4) | (bit6 << 6); }

const MeCase MeCases[] = {
    {"CopiesTheThreeSettings", 3, 1, 1, 0x00, Bits(3, 1, 1), EFI_SUCCESS},
    {"LowTwoBitsOfMe12", 5, 0, 0, 0x00, Bits(1, 0, 0), EFI_SUCCESS},
    {"BitSixTakesBitZero", 0, 0, 2, 0x00, Bits(0, 0, 0), EFI_SUCCESS},
    {"StrapForcesTwo", 0, 1, 0, 0x04, Bits(0, 2, 0), EFI_SUCCESS},
    {"StrapOverridesThree", 0, 3, 0, 0xFF, Bits(0, 2, 0), EFI_SUCCESS},
    {"OtherStrapBitsDoNothing", 0, 1, 0, 0xFB, Bits(0, 1, 0), EFI_SUCCESS},
    {"MissingVariableLeavesBlock", std::nullopt, std::nullopt, std::nullopt, 0x00, DefaultOption & WrittenBits, EFI_NOT_FOUND},
    {"MissingVariableStrapStillApplies", std::nullopt, std::nullopt, std::nullopt, 0x04, (DefaultOption & 0x43) | (2 << 4), EFI_NOT_FOUND},
};

class MePolicyCases : public testing::TestWithParam<MeCase> {};

TEST_P(MePolicyCases, MapsMeSetupAndStrap) {
  const MeCase& c = GetParam();
  PolicyPlatform platform;
  if (c.Me12) {
    platform.SetByte(PolicyVariable::Me, 0x12, *c.Me12);
    platform.SetByte(PolicyVariable::Me, 0x10, *c.Me10);
    platform.SetByte(PolicyVariable::Me, 0x0D, *c.Me0D);
  }
  platform.MapByteRegister(MeOverrideRegister, c.Strap);

  const EFI_STATUS status = platform.Run([] { return UpdateMePolicy(); });

  EXPECT_EQ(status, c.ExpectedStatus);
  const uint32_t option = platform.Field(MeOptionBlockGuid, 0x1C, 4);
  EXPECT_EQ(option & WrittenBits, c.ExpectedBits);
  EXPECT_EQ(option & ~WrittenBits, DefaultOption & ~WrittenBits) << "bits nobody names keep the default";
  for (const std::string& name : platform.ChangedBlocks(PolicyStage::PostMem))
    EXPECT_EQ(name, "MeOptionBlock") << "only MeOptionBlock may change";
}

INSTANTIATE_TEST_SUITE_P(Rows, MePolicyCases, testing::ValuesIn(MeCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(MePolicy, ReadsMeSetupWithItsOwnSize) {
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Me, 0x10, 1);
  (void)platform.Run([] { return UpdateMePolicy(); });
  ASSERT_EQ(platform.Variables().Reads().size(), 1u);
  EXPECT_EQ(platform.Variables().Reads()[0].name, u"MeSetup");
  EXPECT_EQ(platform.Variables().Reads()[0].sizeAsked, 297u);
}

// A stored "MeSetup" that ends before the three bytes the rows read: the read succeeds and the
// missing bytes read as 0, not as whatever the module stack held.
TEST(MePolicy, ShortMeSetupReadsZeroBeyondItsEnd) {
  PolicyPlatform platform;
  for (uint32_t offset : {0x0Du, 0x10u, 0x12u}) platform.SetByte(PolicyVariable::Me, offset, 3);
  platform.Truncate(PolicyVariable::Me, 0x0D);
  platform.MapByteRegister(MeOverrideRegister, 0);
  EXPECT_EQ(platform.Run([] { return UpdateMePolicy(); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Field(MeOptionBlockGuid, 0x1C, 4) & WrittenBits, Bits(0, 0, 0));
}

TEST(MePolicy, MissingBlockWritesNothingEvenWithTheStrap) {
  PolicyPlatform platform;
  platform.SetByte(PolicyVariable::Me, 0x10, 1);
  platform.MapByteRegister(MeOverrideRegister, 0x04);
  platform.HideBlock(MeOptionBlockGuid);
  const std::vector<uint8_t> before = platform.Block(MeOptionBlockGuid);

  EXPECT_EQ(platform.Run([] { return UpdateMePolicy(); }), EFI_NOT_FOUND);
  EXPECT_EQ(platform.Block(MeOptionBlockGuid), before);
  EXPECT_TRUE(platform.Variables().Reads().empty()) << "no variable is read without the block";
}

TEST(MePolicy, MissingVariableServiceWritesNothing) {
  FixtureOptions options;
  options.variablePpi = false;
  PolicyPlatform platform(options);
  platform.MapByteRegister(MeOverrideRegister, 0x04);

  EXPECT_EQ(platform.Run([] { return UpdateMePolicy(); }), EFI_NOT_FOUND);
  EXPECT_EQ(platform.Block(MeOptionBlockGuid), PolicyPlatform::DefaultBlock(MeOptionBlockGuid))
      << "the strap is not applied without the variable service";
}

}  // namespace
