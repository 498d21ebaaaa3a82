// Module function addresses in a report's bytes: shown as the function's image offset and named,
// and compared by name.
#include "platform/report/model/code_reference.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::CodeReference;

// The tests feed raw bytes and a lookup function to NameCodeAddresses, which rewrites the bytes in
// place and returns one reference per address it recognises. Such a reference is a dword's offset,
// a function name and an optional image offset; the text functions print it, and
// ClearSharedCodeReferences takes lists of them for both sides of a comparison. The comparison
// test therefore starts from bytes that already hold image offsets, not addresses.
constexpr uint32_t DecodeAddress = 0x56623370;
constexpr uint32_t GetInfoAddress = 0x56623300;

// The 0xAF filler makes an unexpected write show up. Each offset plus four must fit in size,
// because the copy is not bounds-checked.
std::vector<uint8_t> BytesWith(size_t size, std::initializer_list<std::pair<size_t, uint32_t>> dwords) {
  std::vector<uint8_t> bytes(size, 0xAF);
  for (const auto& [offset, value] : dwords) std::memcpy(bytes.data() + offset, &value, sizeof(value));
  return bytes;
}

// The lookup doesn't know where the address was found, so it answers with offset 0; the expected
// results hold 4 and 8, the position of the dword in the bytes.
platform::ModuleCodeAt MapWith(std::optional<uint32_t> decodeOffset) {
  return [decodeOffset](uint32_t address) -> std::optional<CodeReference> {
    if (address == DecodeAddress) return CodeReference{0, "LzmaSectionDecode", decodeOffset};
    if (address == GetInfoAddress) return CodeReference{0, "LzmaSectionGetInfo", 0x8A00};
    return std::nullopt;
  };
}

struct NamingCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::optional<uint32_t> decodeOffset;
  std::vector<uint8_t> shown;
  std::vector<CodeReference> references;
};

TEST(CodeReference, AlignedFunctionAddressesAreShownAsImageOffsetsAndNamed) {
  const NamingCase cases[] = {
      {"two handlers", BytesWith(12, {{4, DecodeAddress}, {8, GetInfoAddress}}), 0x8A90,
       BytesWith(12, {{4, 0x8A90}, {8, 0x8A00}}),
       {{4, "LzmaSectionDecode", 0x8A90}, {8, "LzmaSectionGetInfo", 0x8A00}}},
      {"no image: the name alone and zero bytes", BytesWith(8, {{0, DecodeAddress}}), std::nullopt,
       BytesWith(8, {{0, 0}}), {{0, "LzmaSectionDecode", std::nullopt}}},
      {"an unaligned match is data", BytesWith(9, {{1, DecodeAddress}}), 0x8A90, BytesWith(9, {{1, DecodeAddress}}), {}},
      {"a dword cut by the end is data", BytesWith(6, {{0, 0xAFAFAFAF}}), 0x8A90, BytesWith(6, {}), {}},
  };
  for (const NamingCase& c : cases) {
    // NameCodeAddresses changes its argument, so it works on a copy of the const case, and its
    // call must come before the bytes are compared with c.shown.
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_EQ(platform::NameCodeAddresses(bytes, MapWith(c.decodeOffset)), c.references) << c.what;
    EXPECT_EQ(bytes, c.shown) << c.what;
  }
}

TEST(CodeReference, TextNamesTheFunctionAndItsImageOffset) {
  EXPECT_EQ(platform::CodeReferenceText({0x48, "EcCommandService", 0x9320}), "EcCommandService (image offset 0x9320)");
  EXPECT_EQ(platform::CodeReferenceText({0x48, "EcCommandService", std::nullopt}), "EcCommandService");
  // The note adds where the dword lies, 0x114, which CodeReferenceText leaves out.
  EXPECT_EQ(platform::CodeReferenceNote({0x114, "LzmaSectionDecode", 0x8A90}),
            "dword 0x114 holds LzmaSectionDecode (image offset 0x8A90)");
}

TEST(CodeReference, AComparisonSeesTheSameFunctionAtAnotherOffsetAsTheSame) {
  // Two builds: an unused function moved the handler by 0x40.
  std::vector<uint8_t> a = BytesWith(8, {{4, 0x8A90}}), b = BytesWith(8, {{4, 0x8AD0}});
  platform::ClearSharedCodeReferences(a, {{4, "LzmaSectionDecode", 0x8A90}}, b, {{4, "LzmaSectionDecode", 0x8AD0}});
  EXPECT_EQ(a, b);
  // Another function there is a difference.
  std::vector<uint8_t> c = BytesWith(8, {{4, 0x8A90}}), d = BytesWith(8, {{4, 0x8A00}});
  // The names differ here, so the differing offsets 0x8A90 and 0x8A00 must survive the call.
  platform::ClearSharedCodeReferences(c, {{4, "LzmaSectionDecode", 0x8A90}}, d, {{4, "LzmaSectionGetInfo", 0x8A00}});
  EXPECT_NE(c, d);
}

}  // namespace
