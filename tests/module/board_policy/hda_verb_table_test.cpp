// The board's audio verb table: which parts the strap and the two board settings choose, every
// verb of each table against the board's listing, what the HDA block ends up naming, and that
// every failure leaves the Setup-driven list in place.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "module/board_policy/board_subsystem_id.h"
#include "module/board_policy/hda_verb_table.h"
#include "tests/module/board_policy/board_policy_platform.h"

namespace {

using board_policy_test::BoardPolicyOptions;
using board_policy_test::BoardPolicyPlatform;
using board_policy_test::ReadInstalledTable;
using platform::BoardDescription;

// The pin configuration each node is left with after the codec has run the verbs in order,
// assembled from the four byte verbs 0x71C..0x71F.
std::map<uint32_t, uint32_t> PinConfigs(const std::vector<uint32_t>& verbs) {
  std::map<uint32_t, uint32_t> configs;
  for (const uint32_t verb : verbs) {
    const uint32_t code = (verb >> 8) & 0xFFF;
    if (code < 0x71C || code > 0x71F) continue;
    const uint32_t shift = 8 * (code - 0x71C);
    uint32_t& value = configs[(verb >> 20) & 0xFF];
    value = (value & ~(0xFFu << shift)) | ((verb & 0xFF) << shift);
  }
  return configs;
}

BoardDescription::BoardSetting Byte(uint8_t value) { return {{value}, EFI_SUCCESS}; }

BoardPolicyOptions Board(bool strapHigh, std::optional<uint8_t> setting613, std::optional<uint8_t> setting673) {
  BoardPolicyOptions options;
  options.strapHigh = strapHigh;
  if (setting613) options.boardQueries.settings[0x613] = Byte(*setting613);
  if (setting673) options.boardQueries.settings[0x673] = Byte(*setting673);
  return options;
}

// ---- The board's listing of the verb parts, written out apart from the module's tables ----

constexpr uint32_t NotConnected = 0x411111F0;

// Verbs in the codec's two encodings: a pin's configuration default as the four byte verbs
// 0x71C..0x71F, a coefficient as its index (4-bit verb 0x5) and then its value (4-bit verb 0x4).
struct ListedVerbs {
  std::vector<uint32_t> verbs;
  ListedVerbs& Word(uint32_t verb) {
    verbs.push_back(verb);
    return *this;
  }
  ListedVerbs& Pin(uint32_t node, uint32_t config) {
    for (uint32_t b = 0; b < 4; ++b) Word((node << 20) | ((0x71C + b) << 8) | ((config >> (8 * b)) & 0xFF));
    return *this;
  }
  ListedVerbs& Coefficient(uint32_t node, uint32_t index, uint32_t value) {
    return Word((node << 20) | (0x5 << 16) | index).Word((node << 20) | (0x4 << 16) | value);
  }
};

struct ListedPin {
  uint32_t node, config;
};
struct ListedCoefficient {
  uint32_t node, index, value;
};

constexpr ListedCoefficient MainCoefficientListing[] = {
    {0x20, 0x40, 0x9800}, {0x20, 0x34, 0x023C}, {0x20, 0x3C, 0x0354}, {0x20, 0x3C, 0x0314}, {0x20, 0x38, 0x3901},
    {0x20, 0x45, 0xC489}, {0x20, 0x16, 0x0C50}, {0x20, 0x12, 0xEBC2}, {0x20, 0x13, 0x401D}, {0x20, 0x16, 0x4E50},
    {0x20, 0x37, 0xFE15}, {0x20, 0x10, 0x0020}, {0x20, 0x30, 0x8000}, {0x20, 0x30, 0x8000}, {0x57, 0x03, 0x0DA3},
    {0x20, 0x46, 0x0004}, {0x20, 0x1B, 0x0A4B}, {0x20, 0x08, 0x6A6C}, {0x20, 0x09, 0xE003}, {0x20, 0x0A, 0x7770},
    {0x20, 0x0D, 0xA020}, {0x20, 0x05, 0x0700}, {0x20, 0x0C, 0x01EF}, {0x20, 0x0C, 0x01EF}, {0x53, 0x00, 0x201A},
    {0x53, 0x1D, 0x0800}, {0x53, 0x1E, 0x0800}, {0x53, 0x03, 0x1EF8}, {0x53, 0x04, 0x0000}, {0x54, 0x00, 0x2000},
    {0x54, 0x1D, 0x0800}, {0x54, 0x1E, 0x0800}, {0x54, 0x03, 0x1EF8}, {0x54, 0x04, 0x0000}, {0x53, 0x00, 0xE01A},
    {0x53, 0x00, 0xE01A},
};

// Main part A (strap high) or B (strap low): they differ only in node 0x13.
std::vector<uint32_t> ListedMainPart(uint32_t node13) {
  ListedVerbs part;
  const uint32_t id = (uint32_t{BoardSubsystemVendorId} << 16) | BoardSubsystemId;
  for (uint32_t b = 0; b < 4; ++b) part.Word((0x01 << 20) | ((0x720 + b) << 8) | ((id >> (8 * b)) & 0xFF));
  for (int i = 0; i < 4; ++i) part.Word(0x0017FF00);
  const ListedPin pins[] = {{0x12, 0xB7A60130},   {0x13, node13},       {0x14, 0x90170110}, {0x18, NotConnected},
                            {0x19, NotConnected}, {0x1A, NotConnected}, {0x1B, 0x40000000}, {0x1D, 0x41600001},
                            {0x1E, 0x421212F2},   {0x21, 0x02211020}};
  for (const ListedPin& pin : pins) part.Pin(pin.node, pin.config);
  for (const ListedCoefficient& c : MainCoefficientListing) part.Coefficient(c.node, c.index, c.value);
  return part.verbs;
}

const std::vector<uint32_t> MainA = ListedMainPart(NotConnected);
const std::vector<uint32_t> MainB = ListedMainPart(0xB8A61140);
const std::vector<uint32_t> Speaker = ListedVerbs{}
                                          .Coefficient(0x20, 0x36, 0x7717)
                                          .Coefficient(0x20, 0x36, 0x7717)
                                          .Word(0x01470740)
                                          .Word(0x0143B000)
                                          .Word(0x01470C02)
                                          .Word(0x01470C02)
                                          .verbs;
const std::vector<uint32_t> NoSpeaker = ListedVerbs{}
                                            .Pin(0x14, NotConnected)
                                            .Coefficient(0x20, 0x0C, 0x05EF)
                                            .Coefficient(0x20, 0x0C, 0x05EF)
                                            .verbs;
const std::vector<uint32_t> NoMicrophones = ListedVerbs{}
                                                .Pin(0x12, NotConnected)
                                                .Pin(0x13, NotConnected)
                                                .Coefficient(0x20, 0x0D, 0xA060)
                                                .Coefficient(0x20, 0x05, 0x3F00)
                                                .verbs;

std::vector<uint32_t> Listed(std::initializer_list<const std::vector<uint32_t>*> parts) {
  std::vector<uint32_t> table;
  for (const auto* part : parts) table.insert(table.end(), part->begin(), part->end());
  return table;
}

std::string Hex(uint32_t verb) { return fmt::format("0x{:08X}", verb); }

struct PartCase {
  const char* Label;
  bool StrapHigh;
  uint8_t Setting613;
  uint8_t Setting673;
  uint16_t Verbs;
  uint32_t Node12, Node13, Node14;
  std::vector<uint32_t> Table;  // the whole table the listing gives for this choice of parts
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.Label; }

const PartCase PartCases[] = {
    {"StrapHighNoOptions", true, 1, 1, 128, 0xB7A60130, NotConnected, 0x90170110, Listed({&MainA, &Speaker})},
    {"StrapLowNoOptions", false, 1, 1, 128, 0xB7A60130, 0xB8A61140, 0x90170110, Listed({&MainB, &Speaker})},
    {"StrapHighSpeakerOff", true, 1, 0, 136, 0xB7A60130, NotConnected, NotConnected,
     Listed({&MainA, &Speaker, &NoSpeaker})},
    {"StrapLowMicrophonesOff", false, 0, 1, 140, NotConnected, NotConnected, 0x90170110,
     Listed({&MainB, &Speaker, &NoMicrophones})},
    {"StrapLowBoth", false, 0, 0, 148, NotConnected, NotConnected, NotConnected,
     Listed({&MainB, &Speaker, &NoSpeaker, &NoMicrophones})},
    {"OtherNonZeroValuesCountAsOff", true, 2, 0xFF, 128, 0xB7A60130, NotConnected, 0x90170110,
     Listed({&MainA, &Speaker})},
};

class VerbParts : public testing::TestWithParam<PartCase> {};

TEST_P(VerbParts, StrapAndSettingsChooseTheParts) {
  const PartCase& c = GetParam();
  BoardPolicyPlatform platform(Board(c.StrapHigh, c.Setting613, c.Setting673));
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });

  const auto installed = ReadInstalledTable(platform);
  ASSERT_EQ(installed.count, 1);
  ASSERT_EQ(installed.header.VerbCount, c.Verbs);
  const auto configs = PinConfigs(installed.verbs);
  EXPECT_EQ(configs.at(0x12), c.Node12);
  EXPECT_EQ(configs.at(0x13), c.Node13);
  EXPECT_EQ(configs.at(0x14), c.Node14);
  EXPECT_EQ(configs.at(0x21), 0x02211020u);  // the headphone jack never changes
  ASSERT_EQ(c.Table.size(), c.Verbs);
  for (size_t i = 0; i < c.Table.size(); ++i) EXPECT_EQ(Hex(installed.verbs[i]), Hex(c.Table[i])) << "verb " << i;
}

INSTANTIATE_TEST_SUITE_P(Board, VerbParts, testing::ValuesIn(PartCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(VerbTable, LaysTheHeaderAndThePartsOneAfterTheOther) {
  BoardPolicyPlatform platform(Board(false, 0, 0));
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });
  const uint32_t array = platform.Field(PchHdaBlockGuid, 0x24, 4);
  ASSERT_NE(array, 0u);
  const auto* const table = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(ReadU32(reinterpret_cast<const void*>(static_cast<uintptr_t>(array)))));
  const uint8_t expectedHeader[] = {0xEC, 0x10, 0x56, 0x02, 0xFF, 0xFF, 148, 0};
  EXPECT_EQ(std::vector<uint8_t>(table, table + 8), std::vector<uint8_t>(std::begin(expectedHeader), std::end(expectedHeader)));

  const auto verbs = ReadInstalledTable(platform).verbs;
  ASSERT_EQ(verbs.size(), 148u);
  // The subsystem ID goes to the audio function group least significant byte first.
  const uint32_t id = (uint32_t{BoardSubsystemVendorId} << 16) | BoardSubsystemId;
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(verbs[i], 0x00172000u + (i << 8) + ((id >> (8 * i)) & 0xFF)) << i;
  for (uint32_t i = 4; i < 8; ++i) EXPECT_EQ(verbs[i], 0x0017FF00u) << i;
  EXPECT_EQ(verbs[8], 0x01271C30u);  // node 0x12 byte 0 of 0xB7A60130
  EXPECT_EQ(verbs[48], 0x02050040u);   // first coefficient: index 0x40 of node 0x20 ...
  EXPECT_EQ(verbs[49], 0x02049800u);   // ... set to 0x9800
  EXPECT_EQ(verbs[76], 0x05750003u);   // the one coefficient of node 0x57
  EXPECT_EQ(verbs[119], 0x0534E01Au);  // last of the main part
  const std::vector<uint32_t> speaker(verbs.begin() + 120, verbs.begin() + 128);
  EXPECT_EQ(speaker, (std::vector<uint32_t>{0x02050036, 0x02047717, 0x02050036, 0x02047717, 0x01470740, 0x0143B000,
                                            0x01470C02, 0x01470C02}));
  const std::vector<uint32_t> noSpeakerTail(verbs.begin() + 132, verbs.begin() + 136);
  EXPECT_EQ(noSpeakerTail, (std::vector<uint32_t>{0x0205000C, 0x020405EF, 0x0205000C, 0x020405EF}));
  const std::vector<uint32_t> noMicrophoneTail(verbs.begin() + 144, verbs.end());
  EXPECT_EQ(noMicrophoneTail, (std::vector<uint32_t>{0x0205000D, 0x0204A060, 0x02050005, 0x02043F00}));
}

TEST(VerbTable, ReadsEachSettingOnceWithSizeOneInTheBoardSpace) {
  BoardPolicyPlatform platform(Board(true, 1, 1));
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });
  const auto& calls = platform.Boards().SettingCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].setting, 0x613u);
  EXPECT_EQ(calls[1].setting, 0x673u);
  for (const auto& call : calls) {
    EXPECT_TRUE(call.servicesKnown);
    EXPECT_EQ(call.sizeAsked, 1u);
    EXPECT_EQ(std::memcmp(&call.space, &BoardSettingSpaceGuid, sizeof(EFI_GUID)), 0);
  }
}

// A read that fails leaves its part out, whatever the stack held where the byte is kept.
TEST(VerbTable, FailedReadsLeaveBothOptionalPartsOut) {
  BoardPolicyOptions options = Board(false, std::nullopt, std::nullopt);
  options.boardQueries.settings[0x613] = {{0}, EFI_DEVICE_ERROR};  // would include the microphone part if it were read
  BoardPolicyPlatform platform(options);  // 0x673 unknown: EFI_NOT_FOUND
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });
  EXPECT_EQ(ReadInstalledTable(platform).header.VerbCount, 128);
}

// ---- Failures keep what the Setup-driven update left ----

constexpr uint8_t SetupCount = 2;
constexpr uint32_t SetupArray = 0x12345678;

void PresetSetupList(BoardPolicyPlatform& platform) {
  platform.PresetByte(PchHdaBlockGuid, 0x20, SetupCount);
  platform.PresetDword(PchHdaBlockGuid, 0x24, SetupArray);
}

TEST(VerbTable, WithoutBoardSettingPpiTheBlockKeepsItsList) {
  BoardPolicyOptions options;
  options.boardQueries.installBoardSettingPpi = false;
  BoardPolicyPlatform platform(options);
  PresetSetupList(platform);
  const auto before = platform.Block(PchHdaBlockGuid);
  EFI_STATUS status = EFI_SUCCESS;
  platform.Run([&] {
    VerbPartList* list = nullptr;
    status = SelectBoardVerbParts(&list);
    InstallHdaVerbTable(platform.PostMemTable());
  });
  EXPECT_EQ(status, EFI_NOT_FOUND);
  EXPECT_EQ(platform.Block(PchHdaBlockGuid), before);
}

TEST(VerbTable, WithoutTheHdaBlockNothingIsRead) {
  BoardPolicyPlatform platform;
  platform.HideBlock(PchHdaBlockGuid);
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });
  EXPECT_TRUE(platform.Boards().SettingCalls().empty());
}

// Pool that runs out at each allocation in turn: the 60-byte parts, the 20-byte list, the
// 12-byte descriptor, the verbs, the contiguous table, the address array. Every pool block
// takes a multiple of 8 bytes.
struct ShortageCase {
  const char* Label;
  uint32_t Keep;
};

void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.Label; }

const ShortageCase ShortageCases[] = {
    {"NoPool", 0},
    {"PartsOnly", 64},
    {"NoDescriptor", 64 + 24},
    {"NoVerbBuffer", 64 + 24 + 16},
    {"NoContiguousTable", 64 + 24 + 16 + 512},
    {"NoAddressArray", 64 + 24 + 16 + 512 + 8 + 512},
};

class PoolShortage : public testing::TestWithParam<ShortageCase> {};

TEST_P(PoolShortage, KeepsTheBlocksEarlierValues) {
  BoardPolicyPlatform platform;
  PresetSetupList(platform);
  const auto before = platform.Block(PchHdaBlockGuid);
  platform.LeavePool(GetParam().Keep);
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });
  EXPECT_EQ(platform.Block(PchHdaBlockGuid), before);
}

INSTANTIATE_TEST_SUITE_P(Allocation, PoolShortage, testing::ValuesIn(ShortageCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// The same platform with enough pool for one more block installs the table: the cases above fail
// where they say they do.
TEST(VerbTable, JustEnoughPoolInstallsTheTable) {
  BoardPolicyPlatform platform;
  PresetSetupList(platform);
  platform.LeavePool(64 + 24 + 16 + 512 + 8 + 512 + 8);
  platform.Run([&] { InstallHdaVerbTable(platform.PostMemTable()); });
  EXPECT_EQ(ReadInstalledTable(platform).header.VerbCount, 128);
}

}  // namespace
