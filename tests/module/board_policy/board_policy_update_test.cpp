// BoardPolicyUpdate on the post-memory table: the board's power tables, the PCH step's selection
// bits and their rewrite by the late step, the series-port, pad-pair, port-byte and pad-select
// fields, the eMMC tuning, and the copies of the variables the steps read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_policy_fixture.h"
#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_update.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/board_variables.h"
#include "module/board_policy/emmc_tuning.h"
#include "module/policy/policy_tables.h"

namespace {

using board_policy_test::BoardItemStandIn;
using policy_test::PolicyPlatform;
using Write = policy_test::VariableWrite;
using Preset = policy_test::BlockPreset;

constexpr Write S8(uint32_t offset, uint32_t value) { return {PolicyVariable::Setup, offset, 1, value}; }
constexpr Write P8(uint32_t offset, uint32_t value) { return {PolicyVariable::Pch, offset, 1, value}; }

void RunBoardStep(PolicyPlatform& platform) {
  const EFI_STATUS status = platform.Run([] { return BoardPolicyUpdate(LocatePolicyTable(PolicyStage::PostMem)); });
  EXPECT_EQ(status, EFI_SUCCESS);
}

struct FieldCase {
  const char* Label;
  std::vector<Write> Writes;
  const EFI_GUID* Block;
  uint16_t Offset;
  unsigned Width;
  uint32_t Mask;
  uint32_t Expected;
  std::vector<Preset> Presets = {};
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.Label; }

const EFI_GUID* const Mgmt = &CpuPowerMgmtBlockGuid;
const EFI_GUID* const Limit = &CpuPowerLimitBlockGuid;
const EFI_GUID* const Ratio = &CpuRatioBlockGuid;
const EFI_GUID* const General = &PchGeneralBlockGuid;
const EFI_GUID* const Series = &PchSeriesPortBlockGuid;
const EFI_GUID* const PadPair = &PchPadPairBlockGuid;
const EFI_GUID* const PinPort = &PchPinPortBlockGuid;
const EFI_GUID* const PadSelect = &PchPadSelectBlockGuid;
const EFI_GUID* const RootPort = &PchRootPortBlockGuid;

const FieldCase FieldCases[] = {
    // The board power table, in eighths of a watt.
    {"MgmtPower1", {}, Mgmt, 0x2C, 2, 0xFFFF, 80},
    {"MgmtPower2", {}, Mgmt, 0x2E, 2, 0xFFFF, 160},
    {"MgmtPower3", {}, Mgmt, 0x30, 2, 0xFFFF, 816},
    {"MgmtPower4", {}, Mgmt, 0x32, 2, 0xFFFF, 480},
    {"MgmtPower1Setting", {}, Mgmt, 0x34, 4, 0xFFFFFFFF, 28},
    {"MgmtPower3Setting", {}, Mgmt, 0x38, 4, 0xFFFFFFFF, 64},
    // Bit 7 for the second power, bits 9-16 the level 4; the others keep their values.
    {"MgmtFlags", {}, Mgmt, 0x1C, 4, 0xFFFFFFFF, 0x801E08FF, {{Mgmt, 0x1C, 0x801FFE7F}}},
    {"MgmtByte28Cleared", {}, Mgmt, 0x28, 1, 0xFF, 0, {{Mgmt, 0x28, 0xFFFFFFFF}}},
    {"LimitPower2", {}, Limit, 0x22, 2, 0xFFFF, 440},
    {"LimitPower3Times8", {}, Limit, 0x24, 2, 0xFFFF, 848},
    // The first limit is 0: bits 0-8 keep their values, bit 9 is set for the second.
    {"LimitFlagsKeepBits0To8", {}, Limit, 0x1C, 4, 0x3FF, 0x2A5, {{Limit, 0x1C, 0xA5}}},
    {"LimitPower1Kept", {}, Limit, 0x20, 2, 0xFFFF, 0x1234, {{Limit, 0x20, 0x1234}}},
    // Board power table 2 in CpuRatioBlock, three records.
    {"RatioRecord0", {}, Ratio, 0x5C, 4, 0xFFFF, 0x001C},
    {"RatioRecord2Powers", {}, Ratio, 0x70, 4, 0xFFFFFFFF, (160u << 16) | 80u},
    {"RatioFlagBit0", {}, Ratio, 0x74, 4, 0xFFFFFFFF, 0xFFFFFFFF, {{Ratio, 0x74, 0xFFFFFFFE}}},
    // The selection bits of PchGeneralBlock dword 0x1C: the PCH step writes them, the late step
    // rewrites bit 1 by its own rule and clears bit 3.
    {"Build7And1SetsBit1Late", {S8(0xAA3, 7), S8(0xC15, 1)}, General, 0x1C, 4, 0x2, 0x2},
    {"Build4ClearsBit3Late", {S8(0xAA3, 4)}, General, 0x1C, 4, 0x8, 0x0},
    {"Build4And2SetsBit1", {S8(0xAA3, 4), S8(0xC15, 2)}, General, 0x1C, 4, 0xA, 0x2},
    {"Build5And3ClearsBit1", {S8(0xAA3, 5), S8(0xC15, 3)}, General, 0x1C, 4, 0xFFFFFFFF, 0xFFFFFFF5, {{General, 0x1C, 0xFFFFFFFF}}},
    {"Build6ClearsBit1", {S8(0xAA3, 6), S8(0xC15, 1)}, General, 0x1C, 4, 0x2, 0x0, {{General, 0x1C, 0x2}}},
    // PchGeneralBlock's board features and options.
    {"GeneralFeaturesFromZero", {}, General, 0x20, 4, 0xFFFFFFFF, 0x00044130, {{General, 0x20, 0}}},
    {"GeneralFeaturesKeepTheirBits", {}, General, 0x20, 4, 0xFFFFFFFF, 0xFFF4413F, {{General, 0x20, 0xFFFFFFFF}}},
    {"GeneralByte2CCleared", {}, General, 0x2C, 1, 0xFF, 0, {{General, 0x2C, 0xFF}}},
    {"GeneralOptionsBits0And2To4Cleared", {}, General, 0x24, 4, 0xFFFFFFFF, 0xFFFFFFE2, {{General, 0x24, 0xFFFFFFFF}}},
    // Series ports from PchSetup byte 0x48 and Setup bytes 0xBEE on; other bits stay.
    {"SeriesPortChosen", {P8(0x48, 3)}, Series, 0x1C, 1, 0xFF, 1},
    {"SeriesPortValue", {P8(0x48, 3)}, Series, 0x24, 1, 0xFF, 3},
    {"SeriesPortNoneChosen", {P8(0x48, 0xFF)}, Series, 0x1C, 1, 0xFF, 0, {{Series, 0x1C, 0xFF}}},
    {"SeriesPortFlag0Set", {S8(0xBEE, 3)}, Series, 0x28, 4, 0xFFFFFFFF, 0xF1, {{Series, 0x28, 0xF0}}},
    {"SeriesPortFlag5Cleared", {S8(0xBF3, 2)}, Series, 0x3C, 4, 0xFFFFFFFF, 0xFE, {{Series, 0x3C, 0xFF}}},
    // The pad pair: bit 0 from Setup byte 0x9DF; without the board module the board's tuning.
    {"PadPairBit0", {S8(0x9DF, 2)}, PadPair, 0x1C, 4, 0x1, 0x1},
    {"PadPairBit0Cleared", {}, PadPair, 0x1C, 4, 0x1, 0x0, {{PadPair, 0x1C, 0x1}}},
    {"PadPairTuningWithoutBoardModule", {}, PadPair, 0x24, 4, 0xFFFFFFFF, 0x3746E602},
    // Fixed port bytes and pad selections; bit 0 of PchPinPortBlock dword 0x1C cleared.
    {"PinPortFirstTable", {}, PinPort, 0x2C, 4, 0xFFFFFFFF, 0x5C5C5CFF},
    {"PinPortFirstTablePort2", {}, PinPort, 0x34, 1, 0xFF, 1},
    {"PinPortFirstTablePort7", {}, PinPort, 0x48, 1, 0xFF, 0xFF},
    {"PinPortSecondTablePort3", {}, PinPort, 0x78, 1, 0xFF, 1},
    {"PinPortSecondTablePort5", {}, PinPort, 0x80, 1, 0xFF, 0xFF},
    {"PinPortFlagCleared", {}, PinPort, 0x1C, 4, 0xFFFFFFFF, 0xFFFFFFFE, {{PinPort, 0x1C, 0xFFFFFFFF}}},
    {"PadSelectOn", {}, PadSelect, 0x40, 1, 0xFF, 1},
    {"PadSelectOff", {}, PadSelect, 0xCC, 1, 0xFF, 0},
    {"PadSelectOffLow", {}, PadSelect, 0x1C, 1, 0xFF, 0},
    // Root-port entries: byte 0x3D of port i is i + 4.
    {"RootPort0Byte", {}, RootPort, 0x3D, 1, 0xFF, 4},
    {"RootPort7Byte", {}, RootPort, 0x3D + 7 * 44, 1, 0xFF, 11},
    // Without the board modules the root-port bytes 0x3F stay.
    {"RootPortByte3FKept", {}, RootPort, 0x3F + 3 * 44, 1, 0xFF, 0x5C},
    {"SaOptionByte1E", {}, &SaOptionBlockGuid, 0x1E, 1, 0xFF, 1},
};

class BoardFields : public testing::TestWithParam<FieldCase> {};

TEST_P(BoardFields, EndAsTheBoardSays) {
  const FieldCase& c = GetParam();
  PolicyPlatform platform;
  for (const Write& w : c.Writes) platform.Store(w);
  for (const Preset& p : c.Presets) platform.PresetDword(*p.Block, p.Offset, p.Dword);
  RunBoardStep(platform);
  EXPECT_EQ(platform.Field(*c.Block, c.Offset, c.Width) & c.Mask, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(BoardPolicy, BoardFields, testing::ValuesIn(FieldCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---- The board module's item 0x3D ----

struct ItemCase {
  const char* Label;
  std::optional<uint8_t> Answer;
  EFI_STATUS Status;
  uint32_t Tuning;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.Label; }

const ItemCase ItemCases[] = {
    {"AnswerOneKeepsTheTuning", 1, EFI_SUCCESS, 0x5C5C5C5C},
    {"AnswerOneWithAnErrorStillCounts", 1, EFI_DEVICE_ERROR, 0x5C5C5C5C},
    {"AnswerZero", 0, EFI_SUCCESS, 0x3746E602},
    {"AnswerTwo", 2, EFI_SUCCESS, 0x3746E602},
    {"NoAnswerWritten", std::nullopt, EFI_SUCCESS, 0x3746E602},
};

class BoardItem : public testing::TestWithParam<ItemCase> {};

TEST_P(BoardItem, DecidesThePadPairTuning) {
  const ItemCase& c = GetParam();
  PolicyPlatform platform;
  BoardItemStandIn item(c.Answer, c.Status);
  ASSERT_EQ(platform.Core().InstallPpi(BoardItemPpiGuid, item.Interface()), EFI_SUCCESS);
  RunBoardStep(platform);
  EXPECT_EQ(platform.Field(PchPadPairBlockGuid, 0x24, 4), c.Tuning);
  ASSERT_EQ(item.Calls().size(), 1u);
  EXPECT_EQ(item.Calls()[0].item, 0x3Du);
  EXPECT_EQ(item.Calls()[0].first, 0u);
  EXPECT_EQ(item.Calls()[0].second, 0u);
  EXPECT_EQ(item.Calls()[0].resultSize, 1u);
  EXPECT_TRUE(item.Calls()[0].servicesGiven);
}

INSTANTIATE_TEST_SUITE_P(BoardPolicy, BoardItem, testing::ValuesIn(ItemCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---- Root-port bytes after the board modules' answers ----

TEST(BoardPolicy, BoardModulesClearTheRootPortBytesOnlyWhenBothAgree) {
  // Without BoardListPpi and BoardSettingPpi (the fixture installs neither) the bytes stay; the
  // answers of those modules are covered with their stand-ins in the boot tests.
  PolicyPlatform platform;
  platform.PresetByte(PchRootPortBlockGuid, 0x3F, 0x77);
  RunBoardStep(platform);
  EXPECT_EQ(platform.Field(PchRootPortBlockGuid, 0x3F, 1), 0x77u);
}

// ---- Blocks shorter than the board's rows ----

// The silicon code may make a block shorter than the catalogue says: the fixed rows that fit its
// recorded size are written, those past it are refused, and the bytes past it keep theirs.
TEST(BoardPolicy, RowsPastABlocksRecordedSizeAreRefused) {
  PolicyPlatform platform;
  constexpr uint16_t Bytes[] = {0x1C, 0x24, 0x2C, 0x34, 0x40, 0x4C, 0x58, 0x64, 0x70, 0x94, 0xB0, 0xCC};
  for (const uint16_t at : Bytes) platform.PresetByte(PchPadSelectBlockGuid, at, 0x77);
  WriteU16(platform.BlockAddress(PchPadSelectBlockGuid) + 2, 0x4D);  // ends just after byte 0x4C
  RunBoardStep(platform);
  for (const uint16_t at : Bytes) {
    const uint32_t expected = at >= 0x4D ? 0x77 : at >= 0x34 ? 1 : 0;
    EXPECT_EQ(platform.Field(PchPadSelectBlockGuid, at, 1), expected) << std::hex << at;
  }
}

// The compile-time check every board row table passes.
static_assert(BoardFieldRowsFit({SetByte(PchPadSelectBlockId, 0xCF, 1)}));
static_assert(!BoardFieldRowsFit({SetByte(PchPadSelectBlockId, 0xD0, 1)}), "past the catalogue's 0xD0 bytes");
static_assert(!BoardFieldRowsFit({SetWord(PchPadSelectBlockId, 0xCF, 1)}), "a word across the end");
static_assert(!BoardFieldRowsFit({Repeated(SetByte(PchRootPortBlockId, 0x3F, 0), 30, 44)}), "the last repeat past");
static_assert(!BoardFieldRowsFit({SetDword(PchPadSelectBlockId, 0x18, 0)}), "inside the header");
static_assert(!BoardFieldRowsFit({SetByte(PreMemHdaBlockId, 0x20, 0)}), "the board writes only post-memory blocks");
static_assert(!BoardFieldRowsFit({{PchPadSelectBlockId, 1, 1, 0x20, 0, 0x1FF, 0}}), "a mask wider than the byte");
static_assert(!BoardFieldRowsFit({{PchPadSelectBlockId, 3, 1, 0x20, 0, 0xFF, 0}}), "no 3-byte values");
static_assert(KeepAndSet(PchGeneralBlockId, 0x20, 0xFFF4413F, 0x00044130).Mask == 0x000FFFF0);

// ---- eMMC ----

struct EmmcCase {
  const char* Label;
  std::optional<std::vector<uint8_t>> Stored;  // nullopt: no "EmmcSetup"
  bool StrapB;
  const std::array<uint32_t, 6>* Tuning;  // null: the tuning dwords keep their values
};

void PrintTo(const EmmcCase& c, std::ostream* os) { *os << c.Label; }

constexpr std::array<uint32_t, 6> Part45 = {0x00000505, 0x00000B0B, 0x1C292929, 0x1C0C0F3B, 0x0002181A, 0x00001414};
constexpr std::array<uint32_t, 6> Part90 = {0x00000505, 0x0000343C, 0x1C282929, 0x1C104D3B, 0x00021821, 0x00001616};

const EmmcCase EmmcCases[] = {
    {"Part45StrapLow", std::vector<uint8_t>{0x45, 0}, false, &Part45},
    {"Part90StrapHigh", std::vector<uint8_t>{0x90, 0}, true, &Part90},
    {"MissingStrapHigh", std::nullopt, true, nullptr},
    {"MissingStrapLow", std::nullopt, false, nullptr},
    {"UnknownPart", std::vector<uint8_t>{0x46, 0}, true, nullptr},
    // A high byte makes another part: 0x0145 is not 0x45.
    {"HighByteCounts", std::vector<uint8_t>{0x45, 1}, false, nullptr},
    // Stored larger than its two bytes: the read fails and counts as 0.
    {"TooLargeToRead", std::vector<uint8_t>{0x45, 0, 0}, false, nullptr},
};

class BoardEmmc : public testing::TestWithParam<EmmcCase> {};

TEST_P(BoardEmmc, TuningFollowsThePartAndBit0FollowsStrapB) {
  const EmmcCase& c = GetParam();
  PolicyPlatform platform(board_policy_test::WithChipset(c.StrapB));
  if (c.Stored) platform.Store().Set(std::u16string_view(u"EmmcSetup"), EmmcSetupGuid, *c.Stored);
  platform.PresetDword(PchEmmcBlockGuid, 0x1C, 0xFFFFFFF0);
  RunBoardStep(platform);
  const uint32_t flags = platform.Field(PchEmmcBlockGuid, 0x1C, 4);
  EXPECT_EQ(flags & 1, c.StrapB ? 1u : 0u);
  EXPECT_EQ(flags & 4, c.Tuning != nullptr ? 4u : 0u);
  EXPECT_EQ(flags & 0xFFFFFFF0, 0xFFFFFFF0);
  for (unsigned i = 0; i < 6; ++i) {
    const uint32_t expected = c.Tuning != nullptr ? (*c.Tuning)[i] : 0x5C5C5C5C;
    EXPECT_EQ(platform.Field(PchEmmcBlockGuid, static_cast<uint16_t>(0x20 + 4 * i), 4), expected) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(BoardPolicy, BoardEmmc, testing::ValuesIn(EmmcCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(BoardPolicy, EveryTuningRowIsFound) {
  for (const EmmcTuning& row : EmmcTunings) EXPECT_EQ(FindEmmcTuning(row.Part), &row);
  EXPECT_EQ(FindEmmcTuning(0), nullptr);
}

// ---- Missing blocks and tables ----

TEST(BoardPolicy, MissingBlocksSkipOnlyTheirOwnWrites) {
  PolicyPlatform platform;
  platform.HideBlock(CpuPowerMgmtBlockGuid);
  platform.HideBlock(PchEmmcBlockGuid);
  platform.HideBlock(PchGeneralBlockGuid);
  RunBoardStep(platform);
  EXPECT_EQ(platform.Field(CpuPowerLimitBlockGuid, 0x24, 2), 848u);
  EXPECT_EQ(platform.Field(PchPadPairBlockGuid, 0x24, 4), 0x3746E602u);
  EXPECT_EQ(platform.Field(SaOptionBlockGuid, 0x1E, 1), 1u);
}

TEST(BoardPolicy, WithoutATableNothingIsWrittenAndTheResultIsSuccess) {
  PolicyPlatform platform;
  const std::vector<uint8_t> before = platform.Block(CpuPowerMgmtBlockGuid);
  EXPECT_EQ(platform.Run([] { return BoardPolicyUpdate(nullptr); }), EFI_SUCCESS);
  EXPECT_EQ(platform.Block(CpuPowerMgmtBlockGuid), before);
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PostMem).empty());
}

// ---- The variable copies ----

TEST(BoardPolicy, VariablesAreReadInTheOrderOfTheSteps) {
  PolicyPlatform platform;
  RunBoardStep(platform);
  std::vector<std::u16string> reads;
  for (const platform::VariableReadRecord& read : platform.Variables().Reads()) reads.push_back(read.name);
  const std::vector<std::u16string> expected = {u"PchSetup",    u"Setup",    u"NV_SIO0_LD0", u"NV_SIO0_LD1",
                                                u"NV_SIO0_LD2", u"PchSetup", u"Setup",       u"EmmcSetup"};
  EXPECT_EQ(reads, expected);
}

// A copy whose read fails is zeros, not the stack's fill pattern: the steps that map it then write
// the values of an all-zero Setup.
TEST(ReadBoardVariables, AFailedReadLeavesZeros) {
  for (const bool oversized : {false, true}) {
    PolicyPlatform platform;
    platform.SetByte(PolicyVariable::Pch, 0x48, 3);
    platform.SetByte(PolicyVariable::Setup, 0xAA3, 4);
    if (oversized) {
      platform.Truncate(PolicyVariable::Pch, PchSetupSize + 1);  // too large for its copy
      platform.Truncate(PolicyVariable::Setup, SetupSize + 1);
    } else {
      platform.Truncate(PolicyVariable::Pch, 0x40);  // shorter: bytes past it are zeros
      platform.Truncate(PolicyVariable::Setup, 0x40);
    }
    BoardVariables copies;
    std::memset(&copies, 0xA5, sizeof(copies));
    platform.Run([&] { ReadBoardVariables(copies); });
    EXPECT_EQ(copies.PchSetup[0x48], 0) << oversized;
    EXPECT_EQ(copies.Setup[0xAA3], 0) << oversized;
    EXPECT_EQ(std::count(std::begin(copies.Setup), std::end(copies.Setup), 0), static_cast<long>(SetupSize)) << oversized;

    // The whole step: the series port and the selection bits follow the zeros.
    platform.PresetByte(PchSeriesPortBlockGuid, 0x24, 0x77);
    platform.PresetDword(PchGeneralBlockGuid, 0x1C, 0xFFFFFFFF);
    RunBoardStep(platform);
    EXPECT_EQ(platform.Field(PchSeriesPortBlockGuid, 0x24, 1), 0u) << oversized;
    EXPECT_EQ(platform.Field(PchSeriesPortBlockGuid, 0x1C, 1), 1u) << oversized;
    EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x1C, 4) & 0xA, 0u) << oversized;
  }
}

}  // namespace

namespace {

// The conditions under which the other board updates join the sequence.
TEST(BoardPolicy, RootPortExaminedNeedsSetupOneAndPchSetupOn) {
  const struct {
    uint8_t setup, pch;
    bool examined;
  } cases[] = {{1, 1, true}, {1, 0xFF, true}, {1, 0, false}, {2, 1, false}, {0, 1, false}};
  for (const auto& c : cases) {
    for (UINTN port = 0; port < 8; ++port) {
      BoardVariables copies{};
      copies.Setup[0x856 + port] = c.setup;
      copies.PchSetup[0xF8 + port] = c.pch;
      EXPECT_EQ(RootPortExamined(copies, port), c.examined) << int{c.setup} << " " << int{c.pch} << " " << port;
      // Only its own bytes count.
      EXPECT_FALSE(RootPortExamined(copies, (port + 1) % 8)) << port;
    }
  }
  BoardVariables copies{};
  EXPECT_FALSE(BoardVerbTableWanted(copies));
  copies.PchSetup[0x4CC] = 2;
  EXPECT_TRUE(BoardVerbTableWanted(copies));
}

}  // namespace
