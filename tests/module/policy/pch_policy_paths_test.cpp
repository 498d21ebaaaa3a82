// UpdatePchPolicy beyond single rows: the board tables behind dynamic settings (board map, pin
// tables), the verb-table list, the series of the PCH, the statuses and failure paths (missing
// pre-memory block or table, missing variables, variable service or blocks), what it reads and
// which blocks it may change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "module/policy/pch_policy.h"
#include "policy_fixture.h"

namespace {

using policy_test::FixtureOptions;
using policy_test::PolicyPlatform;

// A PCH block dword that still holds the default fill, 0x5C in each byte. Comparing with it shows
// that the update left the dword alone.
constexpr uint32_t Fill4 = 0x5C5C5C5C;

// The chipset settings have to be put in place before the device id can be set through the pointer
// syntax. The default id gives a series 3 PCH; the series tests pass 0x31E8 for another one.
FixtureOptions BoardWithPch(uint16_t lpcDeviceId = 0x4D87) {
  FixtureOptions options;
  options.chipset = platform::ChipsetSettings{};
  options.chipset->lpc.deviceId = lpcDeviceId;
  return options;
}

// Storing one byte is enough to make a variable exist. Call this before a test sets its own bytes,
// because it puts 0 at offset 0 of each of the three variables.
void StoreAllVariables(PolicyPlatform& platform) {
  for (const PolicyVariable v : {PolicyVariable::Setup, PolicyVariable::Sa, PolicyVariable::Pch})
    platform.SetByte(v, 0, 0);
}

EFI_STATUS RunUpdate(PolicyPlatform& platform) {
  return platform.Run([] { return UpdatePchPolicy(); });
}

// ---- Board map: a count byte and 4-byte entries behind dynamic setting 79 ----

std::vector<uint8_t> BoardMapTable(uint8_t count, unsigned entries) {
  // The count byte is independent of the entries that follow, so a table can claim fewer than it
  // holds.
  std::vector<uint8_t> table = {count};
  // Entry k holds the bytes 0x10 * (k + 1) to 0x10 * (k + 1) + 3. Entry 0 is 10 11 12 13, which
  // reads as the little-endian dword 0x13121110, so a misplaced or shifted entry shows.
  for (unsigned k = 0; k < entries; ++k)
    for (unsigned b = 0; b < 4; ++b) table.push_back(static_cast<uint8_t>(0x10 * (k + 1) + b));
  return table;
}

TEST(PchBoardMap, CopiesAtMostEightEntries) {
  const struct {
    const char* label;
    uint8_t count;
    unsigned copied;
  } cases[] = {{"Twelve", 12, 8}, {"Three", 3, 3}, {"Zero", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PolicyPlatform platform(BoardWithPch());
    StoreAllVariables(platform);
    ASSERT_TRUE(platform.Pcds().SetBuffer(79, BoardMapTable(c.count, 12)));
    ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
    const std::vector<uint8_t> block = platform.Block(PchBoardMapBlockGuid);
    for (unsigned k = 0; k < 8; ++k) {
      const uint32_t expected = k < c.copied ? 0x03020100u + 0x10101010u * (k + 1) : Fill4;
      EXPECT_EQ(ReadU32(&block[0x1C + 4 * k]), expected) << "entry " << k;
    }
  }
}

TEST(PchBoardMap, NoTableWritesNothing) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  platform.Pcds().Set(79, 0);
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
  EXPECT_EQ(platform.Block(PchBoardMapBlockGuid), PolicyPlatform::DefaultBlock(PchBoardMapBlockGuid));
  // Shows that the update did ask for the setting, so the untouched block is the result of the 0
  // it got and not of a skipped step.
  EXPECT_TRUE(platform.Pcds().WasRead(79));
}

// A silicon code whose block records less room than eight entries: the copy stops at the recorded
// size instead of running into whatever follows the block.
TEST(PchBoardMap, CopyStopsAtTheBlocksRecordedSize) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  ASSERT_TRUE(platform.Pcds().SetBuffer(79, BoardMapTable(8, 8)));
  uint8_t* const block = platform.BlockAddress(PchBoardMapBlockGuid);
  WriteU16(block + 2, 0x1C + 4 * 3 + 2);  // room for three entries and half of the fourth

  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);

  EXPECT_EQ(ReadU32(block + 0x1C + 4 * 2), 0x33323130u);
  EXPECT_EQ(ReadU32(block + 0x1C + 4 * 3), Fill4) << "an entry that does not fit whole is not written";
  for (unsigned offset = 0x1C + 4 * 4; offset < 0x3C; ++offset) EXPECT_EQ(block[offset], 0x5C) << offset;
}

// A table whose entries in use do not all lie in the bytes the PCD database keeps for it is refused
// whole, and so is one it keeps no bytes for (an address it cannot size): the block keeps its
// defaults instead of taking bytes from past the table.
TEST(PchBoardTables, TablesRunningPastTheirBytesAreRefused) {
  struct Case {
    const char* label;
    uint32_t token;
    std::optional<std::vector<uint8_t>> bytes;  // none: an address the database holds no bytes for
  };
  const Case cases[] = {
      {"board map without its count byte", 79, std::vector<uint8_t>{}},
      {"board map of 1 entry with 3 bytes", 79, std::vector<uint8_t>{0x01, 0xAA, 0xBB, 0xCC}},
      {"board map of 3 entries with 2", 79, BoardMapTable(3, 2)},
      {"board map of 255 entries with 7", 79, BoardMapTable(0xFF, 7)},
      {"board map at an address of no known size", 79, std::nullopt},
      {"first pin table without its count byte", 130, std::vector<uint8_t>{}},
      {"first pin table of 4 pins with 2", 130, std::vector<uint8_t>{0x04, 0x01, 0x02}},
      {"first pin table of 255 pins with 7", 130, std::vector<uint8_t>{0xFF, 1, 2, 3, 4, 5, 6, 7}},
      {"second pin table of 6 pins with 5", 206, std::vector<uint8_t>{0x06, 1, 2, 3, 4, 5}},
      {"second pin table at an address of no known size", 206, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PolicyPlatform platform(BoardWithPch());
    StoreAllVariables(platform);
    if (c.token == 206) {
      ASSERT_TRUE(platform.Pcds().SetBuffer(130, {0}));
    }
    if (c.bytes) {
      ASSERT_TRUE(platform.Pcds().SetBuffer(c.token, *c.bytes));
    } else {
      platform.Pcds().Set(c.token, platform.PlaceTable({0x01, 0x01, 0x02, 0x03, 0x04}));
    }
    ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Block(PchBoardMapBlockGuid), PolicyPlatform::DefaultBlock(PchBoardMapBlockGuid));
    const std::vector<uint8_t> pins = PolicyPlatform::DefaultBlock(PchPinPortBlockGuid);
    for (const uint16_t port : {0x2C, 0x30, 0x34, 0x38, 0x3C, 0x40, 0x44, 0x48, 0x6C, 0x70, 0x74, 0x78, 0x7C, 0x80})
      EXPECT_EQ(platform.Field(PchPinPortBlockGuid, port, 1), pins[port]) << "pin byte at " << port;
  }
}

// ---- Pin tables behind dynamic settings 130 and 206 ----

uint8_t PinByte(const PolicyPlatform& platform, uint16_t offset) {
  return static_cast<uint8_t>(platform.Field(PchPinPortBlockGuid, offset, 1));
}

TEST(PchPinTables, TakesPinsBelow0x10AndNoneAndSkipsTheRest) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  ASSERT_TRUE(platform.Pcds().SetBuffer(130, {9, 0x00, 0x03, 0x20, 0xFF, 0x0F, 0x10, 0xFE, 0x07, 0x01}));
  ASSERT_TRUE(platform.Pcds().SetBuffer(206, {7, 0x05, 0x80, 0x06, 0x0E, 0x0D, 0x0C, 0x0B}));
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);

  const uint8_t first[8] = {0x00, 0x03, 0x5C, 0xFF, 0x0F, 0x5C, 0x5C, 0x07};
  for (unsigned k = 0; k < 8; ++k) EXPECT_EQ(PinByte(platform, 0x2C + 4 * k), first[k]) << "first table port " << k;
  const uint8_t second[6] = {0x05, 0x5C, 0x06, 0x0E, 0x0D, 0x0C};
  for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(PinByte(platform, 0x6C + 4 * k), second[k]) << "second table port " << k;
  EXPECT_EQ(platform.Field(PchPinPortBlockGuid, 0x6C + 4 * 6, 4), Fill4) << "the seventh pin has no port";
}

TEST(PchPinTables, WithoutTheFirstTableTheSecondIsNotRead) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  platform.Pcds().Set(130, 0);
  ASSERT_TRUE(platform.Pcds().SetBuffer(206, {1, 0x05}));
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
  EXPECT_TRUE(platform.Pcds().WasRead(130));
  EXPECT_FALSE(platform.Pcds().WasRead(206));
  EXPECT_EQ(PinByte(platform, 0x6C), 0x5C);
}

TEST(PchPinTables, SecondTableAlone) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  ASSERT_TRUE(platform.Pcds().SetBuffer(130, {0}));
  ASSERT_TRUE(platform.Pcds().SetBuffer(206, {2, 0x05, 0x06}));
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
  EXPECT_EQ(PinByte(platform, 0x2C), 0x5C);
  EXPECT_EQ(PinByte(platform, 0x6C), 0x05);
  EXPECT_EQ(PinByte(platform, 0x70), 0x06);
}

// ---- Verb-table list of PchHdaBlock ----

struct HdaCase {
  const char* Label;
  uint8_t CodecPresent;  // Pch[0x4CC]
  // Chooses what follows the table of setting 175: with 1 the settings 256, 270 and 181, with 0
  // the settings 185 and 36.
  uint8_t ExtraSet;      // Pch[0x4EE]
  // Bit 0 decides whether tables beyond setting 175 are offered. The value 0xFE sets the other
  // seven bits to show that they do not count.
  uint8_t PreMemOptions; // PreMemHdaBlock byte 0x20
  std::vector<std::pair<uint32_t, uint32_t>> Tables;  // dynamic setting, address
  // The addresses expected in the array, in order; their number is the expected count byte.
  std::vector<uint32_t> Listed;
};

// GoogleTest finds this through the argument type and prints the label in its messages instead of
// the raw bytes of the struct.
void PrintTo(const HdaCase& c, std::ostream* os) { *os << c.Label; }

// Each address repeats the decimal digits of its setting followed by a 0, so 175 gives 0x1750 and
// a wrong list entry names the setting it came from. Offering all six at once shows that the
// choice comes from the option bytes.
const std::vector<std::pair<uint32_t, uint32_t>> AllSix = {
    {175, 0x1750}, {185, 0x1850}, {36, 0x0360}, {256, 0x2560}, {270, 0x2700}, {181, 0x1810}};

// A setting of 0 leaves no gap: with 175 and 270 at 0 the list closes up to 0x2560, 0x1810 and the
// count is 2.
const HdaCase HdaCases[] = {
    {"ExtraSetOneGivesFour", 1, 1, 0x01, AllSix, {0x1750, 0x2560, 0x2700, 0x1810}},
    {"ExtraSetZeroGivesThree", 1, 0, 0x01, AllSix, {0x1750, 0x1850, 0x0360}},
    {"ExtraTablesNotOffered", 1, 1, 0xFE, AllSix, {0x1750}},
    {"ZeroSettingsAreLeftOut", 1, 1, 0x01, {{175, 0}, {256, 0x2560}, {270, 0}, {181, 0x1810}}, {0x2560, 0x1810}},
    {"NoTablesAtAll", 1, 0, 0x01, {}, {}},
};

class PchVerbTables : public testing::TestWithParam<HdaCase> {};

TEST_P(PchVerbTables, ListsTheNamedTablesInOrder) {
  const HdaCase& c = GetParam();
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  platform.SetByte(PolicyVariable::Pch, 0x4CC, c.CodecPresent);
  platform.SetByte(PolicyVariable::Pch, 0x4EE, c.ExtraSet);
  // This option is read from the pre-memory block and not from "PchSetup", so it is preset in the
  // block itself.
  platform.PresetByte(PreMemHdaBlockGuid, 0x20, c.PreMemOptions);
  for (const auto& [token, address] : c.Tables) platform.Pcds().Set(token, address);

  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);

  EXPECT_EQ(platform.Field(PchHdaBlockGuid, 0x20, 1), c.Listed.size());
  const uint32_t list = platform.Field(PchHdaBlockGuid, 0x24, 4);
  if (c.Listed.empty()) {
    EXPECT_EQ(list, 0u) << "no array for an empty list";
    // Leaves before the array is read, because with an empty list the address is 0.
    return;
  }
  ASSERT_NE(list, 0u);
  // The block stores the array's address as a 32-bit value, which is widened to pointer size
  // before the cast. The array itself holds packed 4-byte addresses, read one by one with ReadU32.
  const auto* addresses = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(list));
  for (size_t i = 0; i < c.Listed.size(); ++i) EXPECT_EQ(ReadU32(addresses + 4 * i), c.Listed[i]) << i;
}

// The label becomes part of the test name, so it must be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Lists, PchVerbTables, testing::ValuesIn(HdaCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(PchVerbTables, WithoutTheCodecOnlyTheFlagsChange) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  platform.SetByte(PolicyVariable::Pch, 0x4CC, 0);
  platform.SetByte(PolicyVariable::Pch, 0x4D0, 1);
  platform.SetByte(PolicyVariable::Pch, 0x4DE, 0x0F);
  platform.SetByte(PolicyVariable::Pch, 0x4E1, 0);
  platform.Pcds().Set(175, 0x1750);
  // The count and the array address get values that are neither 0 nor the fill, so both clearing
  // them and writing a new list would show.
  platform.PresetByte(PchHdaBlockGuid, 0x20, 0x77);
  platform.PresetDword(PchHdaBlockGuid, 0x24, 0x12345678);

  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);

  // Bits 0 to 5 come from the setup bytes and the rest stays. The fill 0x5C5C5C5C becomes
  // 0x5C5C5C7D, so bits 0 and 5 are seen to change.
  EXPECT_EQ(platform.Field(PchHdaBlockGuid, 0x1C, 4), (Fill4 & ~0x3Fu) | 0x3D);
  EXPECT_EQ(platform.Field(PchHdaBlockGuid, 0x20, 1), 0x77u);
  EXPECT_EQ(platform.Field(PchHdaBlockGuid, 0x24, 4), 0x12345678u);
  EXPECT_FALSE(platform.Pcds().WasRead(175));
}

// The step needs both blocks, the post-memory one to write to and the pre-memory one for its
// option byte. If either is missing it is skipped before setting 175 is read, and the update still
// succeeds.
TEST(PchVerbTables, EitherAudioBlockMissingWritesNothing) {
  for (const EFI_GUID* hidden : {&PchHdaBlockGuid, &PreMemHdaBlockGuid}) {
    PolicyPlatform platform(BoardWithPch());
    StoreAllVariables(platform);
    platform.SetByte(PolicyVariable::Pch, 0x4CC, 1);
    platform.SetByte(PolicyVariable::Pch, 0x4D0, 1);
    platform.Pcds().Set(175, 0x1750);
    platform.HideBlock(*hidden);
    // Copied after the block is hidden, so that whatever hiding does to it is on both sides of the
    // comparison.
    const std::vector<uint8_t> before = platform.Block(PchHdaBlockGuid);
    ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Block(PchHdaBlockGuid), before);
    EXPECT_FALSE(platform.Pcds().WasRead(175));
  }
}

// The pool cannot give the array: the list is dropped whole, count included, so that nobody walks
// a count of addresses from address 0.
TEST(PchVerbTables, NoMemoryForTheArrayLeavesAnEmptyList) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  // Use up the free memory, the last of it in small pieces, so that the array of four addresses
  // cannot be had.
  const platform::MemoryArena& memory = platform.Core().Memory();
  // Counts the free memory in 4 KiB pages and leaves one out, so that less than two pages remain
  // for the loop below to use up.
  const uint32_t pages = static_cast<uint32_t>((memory.FreeTop() - memory.FreeBottom()) / 0x1000) - 1;
  ASSERT_NE(platform.Core().AllocatePages(4, pages), 0u);
  // The bound only keeps the loop finite: 0x1000 requests of 4 bytes are 16 KiB, more than the
  // memory left, so the pool runs out first.
  for (int i = 0; i < 0x1000 && platform.Core().AllocatePool(4) != nullptr; ++i) {
  }
  // Checks the premise of the test. If the pool could still give memory, the array would be built
  // and the checks below would fail for another reason.
  ASSERT_EQ(platform.Core().AllocatePool(16), nullptr);
  platform.SetByte(PolicyVariable::Pch, 0x4CC, 1);
  for (const auto& [token, address] : AllSix) platform.Pcds().Set(token, address);

  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);

  EXPECT_EQ(platform.Field(PchHdaBlockGuid, 0x20, 1), 0u);
  EXPECT_EQ(platform.Field(PchHdaBlockGuid, 0x24, 4), 0u);
}

// ---- Series 3 against another series ----

struct SeriesCase {
  const char* Label;
  const EFI_GUID* Block;
  uint16_t Offset;
  uint32_t Series3;  // the dword on the default 0x4D87 PCH
  uint32_t Other;    // the dword on a 0x31E8 PCH
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.Label; }

// The dword at 0x1C is the same on both PCHs. Its second byte, 0x1D, stays at 0x5C because this
// update does not write it; the second stage fills it from Pch[0x93].
const SeriesCase SeriesCases[] = {
    // Every series-port byte of "PchSetup" is 1: two ports are written on series 3, none elsewhere.
    {"SeriesPort0", &PchSeriesPortBlockGuid, 0x28, 0x5C5011FF, Fill4},
    {"SeriesPort1", &PchSeriesPortBlockGuid, 0x2C, 0x5C5011FF, Fill4},
    {"SeriesPort2Never", &PchSeriesPortBlockGuid, 0x30, Fill4, Fill4},
    {"SeriesBytesEither", &PchSeriesPortBlockGuid, 0x1C, 0x01015C01, 0x01015C01},
    {"PadEntry4FirstPad", &PchPadSelectBlockGuid, 0x68, 0x1746CC08, Fill4},
    {"PadEntry4SecondPad", &PchPadSelectBlockGuid, 0x6C, 0x1746AC09, Fill4},
    {"PadLargeEntry0Pad", &PchPadSelectBlockGuid, 0x8C, 0x27042214, Fill4},
};

class PchSeries : public testing::TestWithParam<SeriesCase> {};

TEST_P(PchSeries, SeriesDependentRowsFollowTheLpcDeviceId) {
  const SeriesCase& c = GetParam();
  for (const auto& [deviceId, expected] : {std::pair{uint16_t{0x4D87}, c.Series3}, std::pair{uint16_t{0x31E8}, c.Other}}) {
    SCOPED_TRACE(deviceId);
    PolicyPlatform platform(BoardWithPch(deviceId));
    StoreAllVariables(platform);
    // Turns on the whole range of bytes, so that a port left at the fill was left out because of
    // the series or the port number, not because its setting was 0.
    for (uint32_t offset = 0x47; offset <= 0xBB; ++offset) platform.SetByte(PolicyVariable::Pch, offset, 1);
    // Has to come after the loop, whose range includes 0x93 and would set it back to 1.
    platform.SetByte(PolicyVariable::Pch, 0x93, 0);
    ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Field(*c.Block, c.Offset, 4), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, PchSeries, testing::ValuesIn(SeriesCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// ---- Statuses and failure paths ----

TEST(PchPolicyPaths, MissingPreMemFeatureBlockOrTableReadsAndWritesNothing) {
  for (const bool tableAbsent : {false, true}) {
    SCOPED_TRACE(tableAbsent ? "pre-memory table absent" : "feature block missing");
    FixtureOptions options = BoardWithPch();
    // The table must be switched off in the options before the platform is built, while a block is
    // hidden on the finished platform.
    options.silicon.installPreMemPolicyPpi = !tableAbsent;
    PolicyPlatform platform(options);
    StoreAllVariables(platform);
    // This byte normally reaches PchGeneralBlock dword 0x20, so an update that went on in spite of
    // the missing input would show up as a changed block.
    platform.SetByte(PolicyVariable::Pch, 0x04, 0x0A);
    if (!tableAbsent) platform.HideBlock(PreMemFeatureBlockGuid);

    EXPECT_EQ(RunUpdate(platform), EFI_NOT_FOUND);
    EXPECT_TRUE(platform.Variables().Reads().empty());
    EXPECT_TRUE(platform.Pcds().Reads().empty());
    EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PostMem).empty());
  }
}

TEST(PchPolicyPaths, ReadsSetupSaSetupAndPchSetupOnceWithTheirSizes) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
  const auto& reads = platform.Variables().Reads();
  // Exactly three reads means that no variable is fetched twice; the checks below also fix their
  // order.
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].name, u"Setup");
  EXPECT_EQ(reads[0].sizeAsked, 3600u);
  EXPECT_EQ(reads[1].name, u"SaSetup");
  EXPECT_EQ(reads[1].sizeAsked, 1018u);
  EXPECT_EQ(reads[2].name, u"PchSetup");
  EXPECT_EQ(reads[2].sizeAsked, 1919u);
}

// Missing "PchSetup" or no variable service at all: the rows map zeros, not the module stack's
// fill, and the update still succeeds.
TEST(PchPolicyPaths, UnreadableVariablesMapAsZeros) {
  for (const bool service : {true, false}) {
    SCOPED_TRACE(service ? "PchSetup missing" : "no variable service");
    FixtureOptions options = BoardWithPch();
    options.variablePpi = service;
    PolicyPlatform platform(options);
    // With the service present, "Setup" is readable while "PchSetup" is not. This byte shows that
    // a failed read zeroes its own variable and leaves the values of another in use.
    if (service) platform.SetByte(PolicyVariable::Setup, 0x3A, 1);

    EXPECT_EQ(RunUpdate(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x20, 4) & 0xF, 0u);
    EXPECT_EQ(platform.Field(PchRootPortBlockGuid, 0x4D4, 4), 0u);
    EXPECT_EQ(platform.Field(PchInterruptBlockGuid, 0x220, 1), 0u);
    // The fill has bits 2 to 4 set. The stored byte gives 0x0C, which clears bit 4, and zeros
    // clear all three, so both results differ from an untouched dword.
    EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x24, 4) & 0x1C, service ? 0x0Cu : 0u);
  }
}

// Without PCD_PPI every dynamic setting reads 0: the settings' bits are cleared and no table is
// followed, and the rest of the update goes on.
TEST(PchPolicyPaths, NoDynamicSettingsServiceReadsZeros) {
  FixtureOptions options = BoardWithPch();
  options.pcdPpi = false;
  PolicyPlatform platform(options);
  StoreAllVariables(platform);
  platform.SetByte(PolicyVariable::Pch, 0x62B, 0x33);
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
  // Bit 11 is set in the fill, so reading 0 here proves that the setting's value was written and
  // not skipped.
  EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x24, 4) & 0x800, 0u);
  EXPECT_EQ(platform.Field(PchPadSelectBlockGuid, 0x35, 1), 0u);
  EXPECT_EQ(platform.Block(PchBoardMapBlockGuid), PolicyPlatform::DefaultBlock(PchBoardMapBlockGuid));
  // This value comes from "PchSetup" and not from a dynamic setting, which shows that the update
  // continued.
  EXPECT_EQ(platform.Field(PchInterruptBlockGuid, 0x220, 1), 0x33u);
}

// A missing block skips its own rows only; the blocks before and after it are written.
TEST(PchPolicyPaths, MissingBlockSkipsOnlyItsRows) {
  for (const EFI_GUID* hidden : {&PchGeneralBlockGuid, &PchRootPortBlockGuid, &PchPadSelectBlockGuid}) {
    PolicyPlatform platform(BoardWithPch());
    StoreAllVariables(platform);
    // Each of these four bytes feeds a different block, and the values differ from the fill, so a
    // block whose rows did not run is noticed below.
    platform.SetByte(PolicyVariable::Pch, 0x04, 0x0A);
    platform.SetByte(PolicyVariable::Pch, 0x339, 0x3C);
    platform.SetByte(PolicyVariable::Pch, 0x612, 0x21);
    platform.SetByte(PolicyVariable::Pch, 0x653, 1);
    platform.HideBlock(*hidden);
    const std::vector<uint8_t> before = platform.Block(*hidden);

    EXPECT_EQ(RunUpdate(platform), EFI_SUCCESS);
    EXPECT_EQ(platform.Block(*hidden), before);
    if (hidden != &PchGeneralBlockGuid) EXPECT_EQ(platform.Field(PchGeneralBlockGuid, 0x20, 1) & 0xF, 0xAu);
    if (hidden != &PchRootPortBlockGuid) EXPECT_EQ(platform.Field(PchRootPortBlockGuid, 0x4E0, 1), 0x3Cu);
    if (hidden != &PchPadSelectBlockGuid) EXPECT_EQ(platform.Field(PchPadSelectBlockGuid, 0x1C, 1), 0x21u);
    EXPECT_EQ(platform.Field(PchSwitchBlockFGuid, 0x1C, 4) & 1, 1u) << "the last step still runs";
  }
}

// Without the post-memory table there is nothing to write, and that is no failure of the update.
TEST(PchPolicyPaths, NoPostMemTableWritesNothingAndSucceeds) {
  FixtureOptions options = BoardWithPch();
  options.silicon.installPostMemPolicyPpi = false;
  PolicyPlatform platform(options);
  StoreAllVariables(platform);
  // Unlike a missing pre-memory table, which gives EFI_NOT_FOUND, this case counts as success.
  EXPECT_EQ(RunUpdate(platform), EFI_SUCCESS);
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PreMem).empty());
}

// The update writes PCH blocks only, and of the pre-memory table nothing.
TEST(PchPolicyPaths, WritesOnlyPchBlocks) {
  PolicyPlatform platform(BoardWithPch());
  StoreAllVariables(platform);
  // The pattern runs 1, 8, 15 and so on, and 256 neighbouring offsets get 256 different values.
  // Nearly all settings are therefore non-zero, which drives many rows at once.
  for (uint32_t offset = 0; offset < PchSetupSize; ++offset)
    platform.SetByte(PolicyVariable::Pch, offset, static_cast<uint8_t>(offset * 7 + 1));
  ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
  for (const std::string& name : platform.ChangedBlocks(PolicyStage::PostMem))
    EXPECT_EQ(name.rfind("Pch", 0), 0u) << name;
  EXPECT_TRUE(platform.ChangedBlocks(PolicyStage::PreMem).empty());
  EXPECT_EQ(platform.Block(PchSwitchBlockGGuid), PolicyPlatform::DefaultBlock(PchSwitchBlockGGuid))
      << "switch block G belongs to the second stage";
  // The name of this block would pass the prefix check above, so it needs a check of its own.
  EXPECT_EQ(platform.Block(PchFlashProtectBlockGuid), PolicyPlatform::DefaultBlock(PchFlashProtectBlockGuid));
}

// The strap register is read only when the pre-memory flag is off.
TEST(PchPolicyPaths, StrapRegisterReadOnlyWithoutTheFeatureFlag) {
  for (const uint32_t flags : {1u, 0u}) {
    SCOPED_TRACE(flags);
    PolicyPlatform platform(BoardWithPch());
    StoreAllVariables(platform);
    // The register is mapped in both rounds, so the difference in the count can come only from the
    // flag.
    platform.MapWordRegister(PchStrapRegister, 0x2000);
    platform.PresetDword(PreMemFeatureBlockGuid, 0x24, flags);
    ASSERT_EQ(RunUpdate(platform), EFI_SUCCESS);
    // Counts entries in the machine's access log. The kind is compared as well as the address,
    // because the same number can occur in another address space.
    unsigned reads = 0;
    for (const platform::AccessRecord& record : platform.Machine().Log().Entries())
      if (record.kind == platform::AccessKind::Memory && record.address == PchStrapRegister) ++reads;
    EXPECT_EQ(reads, flags == 0 ? 1u : 0u);
  }
}

}  // namespace
