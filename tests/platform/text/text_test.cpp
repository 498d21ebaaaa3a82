// The words and numbers that options, scenario files and reports share: one reading of a number or
// a memory type everywhere, one way of writing them back.
#include <gtest/gtest.h>

#include <optional>

#include "platform/text/guid_text.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace {

using platform::ParsedNumber;

// One spelling and what each of the two readers must make of it. An empty optional means the
// reader has to refuse the text, which it shows by a non-empty problem.
struct NumberCase {
  const char* text;
  std::optional<uint64_t> plain;  // ParseNumber
  std::optional<uint64_t> size;   // ParseSizeNumber
};

// Both readers get the same spellings, and the rows with K, m or G show where they part:
// ParseNumber refuses the suffix and ParseSizeNumber multiplies by it. "0x10K" is 16 * 1024 =
// 0x4000, and "16777216G" is 2^24 * 2^30 = 2^54. A value that needs a 65th bit is refused, not
// wrapped.
TEST(NumberText, ReadsDecimalHexAndBinaryMultiples) {
  const NumberCase cases[] = {
      {"0", 0, 0},
      {"42", 42, 42},
      {"0x2e", 0x2E, 0x2E},
      {"0X2E", 0x2E, 0x2E},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"0xFFFFFFFFFFFFFFFF", UINT64_MAX, UINT64_MAX},
      {"0x10000000000000000", std::nullopt, std::nullopt},
      {"4K", std::nullopt, 0x1000},
      {"8m", std::nullopt, 0x800000},
      {"2G", std::nullopt, 0x80000000},
      {"0x10K", std::nullopt, 0x4000},
      // A trailing B or F is a hex digit, never a suffix.
      {"0x1B", 0x1B, 0x1B},
      {"16777216G", std::nullopt, uint64_t{1} << 54},
      {"17179869184G", std::nullopt, std::nullopt},  // 2^34 G is 2^64
      {"", std::nullopt, std::nullopt},
      {"0x", std::nullopt, std::nullopt},
      {"K", std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"1KK", std::nullopt, std::nullopt},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedNumber plain = platform::ParseNumber(c.text);
    // Success must agree with the table in both directions, so an accepted bad spelling fails as
    // well as a refused good one. The value is compared only where one is expected.
    EXPECT_EQ(plain.problem.empty(), c.plain.has_value()) << plain.problem;
    if (c.plain) EXPECT_EQ(plain.value, *c.plain);
    const ParsedNumber size = platform::ParseSizeNumber(c.text);
    EXPECT_EQ(size.problem.empty(), c.size.has_value()) << size.problem;
    if (c.size) EXPECT_EQ(size.value, *c.size);
  }
}

// Upper-case digits after a lower-case 0x, with no leading zeros.
TEST(NumberText, WritesHexAsMessagesQuoteIt) {
  EXPECT_EQ(platform::Hex(0), "0x0");
  EXPECT_EQ(platform::Hex(0x2E), "0x2E");
  EXPECT_EQ(platform::Hex(UINT64_MAX), "0xFFFFFFFFFFFFFFFF");
}

// Names are read in either case and numbers in decimal or hex. The gaps in the numbering (2, 3)
// and values from 7 up give no type, and neither does a partial or overlong name.
TEST(MemoryTypeText, OnlyTheFiveTypesAreMemoryTypes) {
  const struct {
    const char* text;
    std::optional<uint32_t> type;
  } cases[] = {
      {"UC", 0u}, {"wc", 1u}, {"Wt", 4u}, {"WP", 5u}, {"wb", 6u}, {"0", 0u}, {"1", 1u}, {"4", 4u}, {"0x5", 5u},
      {"6", 6u},  {"2", {}},  {"3", {}},  {"7", {}},  {"255", {}}, {"UCX", {}}, {"", {}}, {"W", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::ParseMemoryType(c.text), c.type);
  }
}

// Reports have to print whatever a register holds, so a reserved number and an absent type still
// get a text.
TEST(MemoryTypeText, NamesTypesByTheirShortNames) {
  EXPECT_EQ(platform::CacheTypeName(0u), "UC");
  EXPECT_EQ(platform::CacheTypeName(1u), "WC");
  EXPECT_EQ(platform::CacheTypeName(4u), "WT");
  EXPECT_EQ(platform::CacheTypeName(5u), "WP");
  EXPECT_EQ(platform::CacheTypeName(6u), "WB");
  EXPECT_EQ(platform::CacheTypeName(2u), "reserved (2)");
  EXPECT_EQ(platform::CacheTypeName(std::nullopt), "undefined");
}

// The first three GUID fields are numbers written from their highest digit, and the last eight
// bytes follow in memory order. An unknown GUID has an empty name, and Named then falls back to
// the bare GUID without brackets. An unknown status likewise falls back to its hex digits.
TEST(GuidText, WritesRegistryFormAndKnownNames) {
  constexpr EFI_GUID setup = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
  EXPECT_EQ(platform::GuidText(setup), "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
  constexpr EFI_GUID unknown = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
  EXPECT_EQ(platform::GuidName(unknown), "");
  EXPECT_EQ(platform::Named("", unknown), "01020304-0506-0708-090A-0B0C0D0E0F10");
  EXPECT_EQ(platform::Named("Thing", unknown), "Thing (01020304-0506-0708-090A-0B0C0D0E0F10)");
  EXPECT_EQ(platform::StatusName(0x80000003), "Unsupported");
  EXPECT_EQ(platform::StatusName(0x12345678), "12345678");
}

}  // namespace
