// UpdatePchPolicyStage2: the second-stage root-port fields of the selected entries (dword 0x44 on
// series 3 only), the port summary's any-port flag, the collected dword of PchGeneralBlock, the
// other second-stage rows, and its statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module/policy/pch_policy_stage2.h"
#include "policy_fixture.h"

namespace {

using policy_test::FixtureOptions;
using policy_test::PolicyPlatform;

constexpr uint32_t Fill4 = 0x5C5C5C5C;
// Distance between two root-port entries in PchRootPortBlock. Entry 2 starts at 0x58, so its dword
// 0x44 lies at 0x9C.
constexpr uint16_t EntrySize = 0x2C;

FixtureOptions BoardWithPch(uint16_t lpcDeviceId = 0x4D87) {
  FixtureOptions options;
  options.chipset = platform::ChipsetSettings{};
  options.chipset->lpc.deviceId = lpcDeviceId;
  return options;
}

EFI_STATUS RunStage2(PolicyPlatform& platform) {
  return platform.Run([] { return UpdatePchPolicyStage2(); });
}

// Entries 0 to 7 selected by Pch[0x35E + i] = 1, 0, 2, 0, 1, 1, 0, 3, each entry's bytes and words
// distinct, so that a selected entry shows its own values and an unselected one the fill.
void SelectEntries(PolicyPlatform& platform) {
  // The values 2 and 3 are there because any non-zero byte selects an entry, whereas the port
  // summary below counts only a byte of exactly 1.
  const uint8_t select[8] = {1, 0, 2, 0, 1, 1, 0, 3};
  for (uint32_t i = 0; i < 8; ++i) {
    platform.SetByte(PolicyVariable::Pch, 0x35E + i, select[i]);
    // The upper digit names the source row and the lower digit the entry: entry 2 gets 0x12, 0x22,
    // 0x32 and 0x42. A value from the wrong row or entry is recognised at once.
    platform.SetByte(PolicyVariable::Pch, 0x38E + i, static_cast<uint8_t>(0x10 + i));
    platform.SetByte(PolicyVariable::Pch, 0x3A6 + i, static_cast<uint8_t>(0x20 + i));
    platform.SetByte(PolicyVariable::Pch, 0x3BE + i, static_cast<uint8_t>(0x30 + i));
    platform.SetByte(PolicyVariable::Pch, 0x3D6 + i, static_cast<uint8_t>(0x40 + i));
    // The two word rows advance by 2 bytes per entry, so entry 2 has its first word, 0x5002, at
    // 0x3F2.
    platform.SetWord(PolicyVariable::Pch, 0x3EE + 2 * i, static_cast<uint16_t>(0x5000 + i));
    platform.SetWord(PolicyVariable::Pch, 0x41E + 2 * i, static_cast<uint16_t>(0x6000 + i));
  }
}

TEST(PchStage2RootPorts, SelectedEntriesTakeTheirFieldsOthersKeepThem) {
  for (const uint16_t deviceId : {uint16_t{0x4D87}, uint16_t{0x31E8}}) {
    SCOPED_TRACE(deviceId);
    const bool series3 = deviceId == 0x4D87;
    PolicyPlatform platform(BoardWithPch(deviceId));
    SelectEntries(platform);
    ASSERT_EQ(RunStage2(platform), EFI_SUCCESS);
    // Must match the array in SelectEntries, since the expected values below are worked out from
    // it.
    const uint8_t select[8] = {1, 0, 2, 0, 1, 1, 0, 3};
    for (uint16_t i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      const uint16_t base = static_cast<uint16_t>(EntrySize * i);
      const bool selected = select[i] != 0;
      // The one field that needs both conditions. On the other PCH a selected entry keeps the fill
      // here but still takes the fields from 0x48 on.
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x44, 4), selected && series3 ? 0x10031003u : Fill4);
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x48, 1), selected ? 0x10u + i : 0x5Cu);
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x49, 1), selected ? 0x20u + i : 0x5Cu);
      // The block's field order differs from the order of the setup rows: the word from 0x3EE sits
      // between the bytes from 0x3A6 and 0x3BE.
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x4A, 2), selected ? 0x5000u + i : 0x5C5Cu);
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x4C, 1), selected ? 0x30u + i : 0x5Cu);
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x4D, 1), selected ? 0x40u + i : 0x5Cu);
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x4E, 2), selected ? 0x6000u + i : 0x5C5Cu);
      EXPECT_EQ(platform.Field(PchRootPortBlockGuid, base + 0x41, 1), 0x5Cu) << "the standard update's field";
    }
  }
}

TEST(PchStage2RootPorts, BlockWideBytes) {
  PolicyPlatform platform(BoardWithPch());
  platform.SetByte(PolicyVariable::Pch, 0xD4, 0x12);
  platform.SetByte(PolicyVariable::Pch, 0xD5, 0x34);
  ASSERT_EQ(RunStage2(platform), EFI_SUCCESS);
  // The two bytes go to 0x4E1 and 0x4E2 and are read here as one unaligned little-endian word. The
  // byte before them, 0x4E0, belongs to the standard update.
  EXPECT_EQ(platform.Field(PchRootPortBlockGuid, 0x4E1, 2), 0x3412u);
}

// ---- Port summary: set when any select byte is exactly 1, else left alone ----

TEST(PchStage2PortSummary, AnySelectByteOfOneSetsBit0) {
  // The rows with 2 in each byte start once with the flag clear and once with it set, because
  // without a match the old bit must survive. The ninth byte, at 0x366, lies just past the eight
  // that are checked.
  const struct {
    const char* label;
    std::vector<uint8_t> select;
    uint32_t preset;
    uint32_t bit0;
  } cases[] = {
      {"LastIsOne", {0, 0, 0, 0, 0, 0, 0, 1}, 0, 1},
      {"AllTwoKeepsClear", {2, 2, 2, 2, 2, 2, 2, 2}, 0, 0},
      {"AllTwoKeepsSet", {2, 2, 2, 2, 2, 2, 2, 2}, 1, 1},
      {"ANinthByteDoesNotCount", {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PolicyPlatform platform(BoardWithPch());
    for (uint32_t i = 0; i < c.select.size(); ++i) platform.SetByte(PolicyVariable::Pch, 0x35E + i, c.select[i]);
    // Bits 1 to 31 are preset to 1, so a write that replaces the whole dword instead of setting
    // bit 0 is caught.
    platform.PresetDword(PchPortSummaryBlockGuid, 0x1C, 0xFFFFFFFE | c.preset);
    ASSERT_EQ(RunStage2(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Field(PchPortSummaryBlockGuid, 0x1C, 4), 0xFFFFFFFE | c.bit0);
  }
}

// ---- PchGeneralBlock dword 0x30 and bit 5 of dword 0x24 ----

TEST(PchStage2General, CollectsEightBytesIntoTheWholeDword) {
  // Byte k is shifted left by k without being cut to one bit. Ones at 0, 2 and 7 give 1 + 4 + 0x80
  // = 0x85, while 3 at place 2 gives 0x0C and 0xFF at place 7 gives 0x7F80, together 0x7F8C.
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;  // Pch[0x13..]
    uint32_t dword30;
  } cases[] = {
      {"OnesAndZeros", {1, 0, 1, 0, 0, 0, 0, 1}, 0x85},
      {"AllZeroReplacesTheDword", {0, 0, 0, 0, 0, 0, 0, 0}, 0x00},
      {"ByteAboveOneSpills", {0, 0, 3, 0, 0, 0, 0, 0xFF}, 0x7F8C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PolicyPlatform platform(BoardWithPch());
    for (uint32_t k = 0; k < c.bytes.size(); ++k) platform.SetByte(PolicyVariable::Pch, 0x13 + k, c.bytes[k]);
    // Starts from all ones, so any old bit that survives the write shows in the result.
    platform.PresetDword(PchGeneralBlockGuid, 0x30, 0xFFFFFFFF);
    ASSERT_EQ(RunStage2(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x30, 4), c.dword30);
  }
}

TEST(PchStage2General, Bit5IsSetUnlessByte10IsOne) {
  for (const auto& [value, bit5] : {std::pair{0, 1u}, std::pair{1, 0u}, std::pair{2, 1u}}) {
    SCOPED_TRACE(value);
    PolicyPlatform platform(BoardWithPch());
    platform.SetByte(PolicyVariable::Pch, 0x10, static_cast<uint8_t>(value));
    ASSERT_EQ(RunStage2(platform), EFI_SUCCESS);
    // The fill has bit 5 clear, so the values 0 and 2 turn 0x5C5C5C5C into 0x5C5C5C7C, and 1
    // leaves the dword as it was.
    EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x24, 4), (Fill4 & ~0x20u) | (bit5 << 5));
  }
}

// ---- The other second-stage rows ----

TEST(PchStage2, SeriesPinAndSwitchRows) {
  for (const uint8_t value : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(value);
    PolicyPlatform platform(BoardWithPch());
    // 0xA5 shows that this byte is copied whole, while the next one ends up in a single bit.
    platform.SetByte(PolicyVariable::Pch, 0x93, value ? 0xA5 : 0);
    platform.SetByte(PolicyVariable::Pch, 0x43, value);
    // Using 7 instead of 1 shows that the row compares with 0 and does not look at bit 0 alone.
    platform.SetByte(PolicyVariable::Pch, 0x656, value ? 7 : 0);
    ASSERT_EQ(RunStage2(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Field(PchSeriesPortBlockGuid, 0x1D, 1), value ? 0xA5u : 0u);
    EXPECT_EQ(platform.Field(PchPinPortBlockGuid, 0x1C, 4) & 0x4, value ? 0x4u : 0u);
    EXPECT_EQ(platform.Field(PchSwitchBlockGGuid, 0x1C, 4) & 0x1, value ? 0u : 1u) << "set exactly when 0x656 is 0";
  }
}

// ---- Statuses ----

TEST(PchStage2, ReturnsThePchSetupStatusAndRunsTheRowsOnZeros) {
  // Unlike UpdatePchPolicy, which succeeds without its variables, this stage returns the status of
  // the failed read. The rows run anyway, so a caller must not take the error to mean that nothing
  // was written.
  PolicyPlatform platform(BoardWithPch());  // no "PchSetup" stored
  // Makes the zero checked below visible as a write.
  platform.PresetDword(PchGeneralBlockGuid, 0x30, 0xFFFFFFFF);
  EXPECT_EQ(RunStage2(platform), EFI_NOT_FOUND);
  EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x30, 4), 0u);
  EXPECT_EQ(platform.Field(PchSwitchBlockGGuid, 0x1C, 4) & 1, 1u);
  // This stage reads "PchSetup" alone and does so once; it needs neither "Setup" nor "SaSetup".
  ASSERT_EQ(platform.Variables().Reads().size(), 1u);
  EXPECT_EQ(platform.Variables().Reads()[0].name, u"PchSetup");
  EXPECT_EQ(platform.Variables().Reads()[0].sizeAsked, 1919u);
}

TEST(PchStage2, NoVariableServiceIsTheReadsStatus) {
  FixtureOptions options = BoardWithPch();
  options.variablePpi = false;
  PolicyPlatform platform(options);
  EXPECT_EQ(RunStage2(platform), EFI_NOT_FOUND);
  EXPECT_EQ(platform.Field(PchSwitchBlockGGuid, 0x1C, 4) & 1, 1u) << "the rows still run";
}

TEST(PchStage2, NoPostMemTableStopsBeforeTheRead) {
  FixtureOptions options = BoardWithPch();
  options.silicon.installPostMemPolicyPpi = false;
  PolicyPlatform platform(options);
  // Stores "PchSetup" so that the EFI_NOT_FOUND below cannot come from a missing variable. The
  // empty read log then confirms that the update stopped at the table.
  platform.SetByte(PolicyVariable::Pch, 0x10, 0);
  EXPECT_EQ(RunStage2(platform), EFI_NOT_FOUND);
  EXPECT_TRUE(platform.Variables().Reads().empty());
}

TEST(PchStage2, MissingBlockSkipsOnlyItsRowsAndWritesOnlyItsBlocks) {
  PolicyPlatform platform(BoardWithPch());
  // One stored byte makes "PchSetup" exist, so the status is success, and it gives the 1 expected
  // in PchGeneralBlock dword 0x30.
  platform.SetByte(PolicyVariable::Pch, 0x13, 1);
  platform.HideBlock(PchRootPortBlockGuid);
  const std::vector<uint8_t> before = platform.Block(PchRootPortBlockGuid);
  EXPECT_EQ(RunStage2(platform), EFI_SUCCESS);
  EXPECT_EQ(platform.Block(PchRootPortBlockGuid), before);
  EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x30, 4), 1u);
  // The blocks this stage may change. Extend the list when a new row writes to another block, or
  // the loop below fails on its name.
  const std::vector<std::string> allowed = {"PchRootPortBlock", "PchGeneralBlock", "PchSeriesPortBlock",
                                            "PchPinPortBlock", "PchPortSummaryBlock", "PchSwitchBlockG"};
  for (const std::string& name : platform.ChangedBlocks(PolicyStage::PostMem))
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << name;
}

}  // namespace
