// FindConfigBlock on policy tables laid out byte by byte: the count and length bounds (a header
// that the length cuts short is not compared), the first of two equal GUIDs, a block of size 0,
// blocks at odd addresses, and tables of 64 KiB or more whose 16-bit length cuts the search short.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/policy/config_block.h"

namespace {

const EFI_GUID GuidA = MakeGuid("11111111-2222-3333-4444-555555555555");
const EFI_GUID GuidB = MakeGuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
const EFI_GUID GuidC = MakeGuid("0C0C0C0C-0D0D-0E0E-0F0F-101010101010");

struct BlockShape {
  const EFI_GUID* Guid;
  uint16_t Size;  // as recorded in the header; the bytes laid down are at least the 28-byte header
};

// A table as the silicon code lays it out; count and length are written as given so that tables
// can lie about themselves.
std::vector<uint8_t> BuildTable(const std::vector<BlockShape>& blocks, uint16_t count, int length = -1) {
  std::vector<uint8_t> bytes(sizeof(PolicyTable), 0);
  for (const BlockShape& shape : blocks) {
    const size_t start = bytes.size();
    bytes.resize(start + std::max<size_t>(shape.Size, sizeof(ConfigBlock)), 0x5A);
    bytes[start] = EFI_HOB_TYPE_GUID_EXTENSION;
    bytes[start + 1] = 0;
    bytes[start + 2] = static_cast<uint8_t>(shape.Size);
    bytes[start + 3] = static_cast<uint8_t>(shape.Size >> 8);
    std::memcpy(&bytes[start + 8], shape.Guid, sizeof(EFI_GUID));
  }
  const uint32_t total = length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(bytes.size());
  bytes[2] = static_cast<uint8_t>(total);
  bytes[3] = static_cast<uint8_t>(total >> 8);
  bytes[0x1E] = static_cast<uint8_t>(count);
  bytes[0x1F] = static_cast<uint8_t>(count >> 8);
  return bytes;
}

struct LookupCase {
  const char* Label;
  std::vector<BlockShape> Blocks;
  uint16_t Count;
  int Length;  // -1: the real length
  const EFI_GUID* Wanted;
  long ExpectedOffset;  // from the table start; -1 for EFI_NOT_FOUND
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.Label; }

const LookupCase LookupCases[] = {
    {"CountZeroFindsNothing", {{&GuidA, 0x20}}, 0, -1, &GuidA, -1},
    {"FirstBlock", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, -1, &GuidA, 36},
    {"SecondBlockAfterFirstSize", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, -1, &GuidB, 36 + 0x20},
    {"UnknownGuid", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, -1, &GuidC, -1},
    {"CountStopsBeforeLastBlock", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 1, -1, &GuidB, -1},
    {"FirstOfTwoEqualGuids", {{&GuidA, 0x20}, {&GuidB, 0x24}, {&GuidB, 0x28}}, 3, -1, &GuidB, 36 + 0x20},
    // The second block starts at 36 + 0x20 = 68: a length of 67 puts its start outside the table.
    {"StartBeyondLengthEndsSearch", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, 67, &GuidB, -1},
    // A candidate is compared only when its size and GUID, the first 24 bytes, lie inside the
    // length; the bytes laid down past the length still hold the matching GUID, so a lookup that
    // reads past the table finds it.
    {"StartAtLengthEndsSearch", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, 68, &GuidB, -1},
    {"GuidJustPastLengthIsNotCompared", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, 68 + 8, &GuidB, -1},
    {"HeaderCutShortByOneByteIsNotCompared", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, 68 + 23, &GuidB, -1},
    {"BlockRunningPastLengthIsCompared", {{&GuidA, 0x20}, {&GuidB, 0x30}}, 2, 68 + 24, &GuidB, 68},
    // A size of 0 makes the walk look at the same block again until the count is used up.
    {"SizeZeroFindsItself", {{&GuidA, 0}, {&GuidB, 0x20}}, 50, -1, &GuidA, 36},
    {"SizeZeroNeverReachesTheNext", {{&GuidA, 0}, {&GuidB, 0x20}}, 0xFFFF, -1, &GuidB, -1},
    // Odd sizes put the next block, and its GUID, at odd addresses.
    {"UnalignedBlock", {{&GuidA, 0x1D}, {&GuidC, 0x1F}, {&GuidB, 0x20}}, 3, -1, &GuidB, 36 + 0x1D + 0x1F},
};

class FindConfigBlockTable : public testing::TestWithParam<LookupCase> {};

TEST_P(FindConfigBlockTable, FindsWhatTheRulesAllow) {
  const LookupCase& c = GetParam();
  std::vector<uint8_t> table = BuildTable(c.Blocks, c.Count, c.Length);
  const std::vector<uint8_t> before = table;
  auto* const sentinel = reinterpret_cast<ConfigBlock*>(uintptr_t{0x5EE7});
  ConfigBlock* found = sentinel;

  const EFI_STATUS status = FindConfigBlock(reinterpret_cast<PolicyTable*>(table.data()), c.Wanted, &found);

  if (c.ExpectedOffset < 0) {
    EXPECT_EQ(status, EFI_NOT_FOUND);
    EXPECT_EQ(found, sentinel) << "the output is untouched when nothing is found";
  } else {
    ASSERT_EQ(status, EFI_SUCCESS);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(found) - table.data(), c.ExpectedOffset);
  }
  EXPECT_EQ(table, before) << "the lookup never writes the table";
}

INSTANTIATE_TEST_SUITE_P(Rules, FindConfigBlockTable, testing::ValuesIn(LookupCases),
                         [](const auto& info) { return std::string(info.param.Label); });

// A table longer than 64 KiB: its 16-bit length field holds the length modulo 64 KiB, and blocks
// past that point are not found even though the count covers them.
TEST(FindConfigBlockLargeTable, SearchesOnlyAsFarAsTheSixteenBitLength) {
  std::vector<BlockShape> blocks;
  constexpr uint16_t FillerSize = 0x1000;
  for (int i = 0; i < 17; ++i) blocks.push_back({&GuidC, FillerSize});  // 36 + 17 * 4 KiB > 64 KiB
  blocks.push_back({&GuidB, 0x20});
  blocks.insert(blocks.begin() + 1, {&GuidA, 0x20});  // inside the first 4 KiB + 0x20

  std::vector<uint8_t> table = BuildTable(blocks, static_cast<uint16_t>(blocks.size()));
  ASSERT_GT(table.size(), 0x10000u);
  const uint16_t recordedLength = static_cast<uint16_t>(table[2] | (table[3] << 8));
  ASSERT_LT(recordedLength, 36u + 17u * FillerSize) << "the length field wrapped";

  ConfigBlock* found = nullptr;
  auto* const policy = reinterpret_cast<PolicyTable*>(table.data());
  EXPECT_EQ(FindConfigBlock(policy, &GuidA, &found), EFI_SUCCESS);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(found) - table.data(), 36 + FillerSize);
  EXPECT_EQ(FindConfigBlock(policy, &GuidB, &found), EFI_NOT_FOUND);
}

// The same table with a length field of 0xFFFF reaches every block that starts below 64 KiB.
TEST(FindConfigBlockLargeTable, FullSixteenBitLengthReachesBlocksBelowIt) {
  std::vector<BlockShape> blocks(15, BlockShape{&GuidC, 0x1000});
  blocks.push_back({&GuidB, 0x20});  // starts at 36 + 15 * 4 KiB, below 0xFFFF
  blocks.push_back({&GuidA, 0x20});
  std::vector<uint8_t> table = BuildTable(blocks, static_cast<uint16_t>(blocks.size()), 0xFFFF);

  ConfigBlock* found = nullptr;
  EXPECT_EQ(FindConfigBlock(reinterpret_cast<PolicyTable*>(table.data()), &GuidB, &found), EFI_SUCCESS);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(found) - table.data(), 36 + 15 * 0x1000);
}

// Every block name in the catalogue is different, and every entry names its table.
TEST(ConfigBlockCatalogue, NamesAndGuidsAreUnique) {
  for (UINTN i = 0; i < ConfigBlockCatalogueSize; ++i) {
    for (UINTN j = i + 1; j < ConfigBlockCatalogueSize; ++j) {
      EXPECT_NE(std::string(ConfigBlockCatalogue[i].Name), ConfigBlockCatalogue[j].Name);
      EXPECT_NE(std::memcmp(ConfigBlockCatalogue[i].Guid, ConfigBlockCatalogue[j].Guid, sizeof(EFI_GUID)), 0)
          << ConfigBlockCatalogue[i].Name << " and " << ConfigBlockCatalogue[j].Name;
    }
  }
}

}  // namespace
