// EcServiceBlock: the fields the module fills for the silicon code, the digest of the hashed
// table, and what each missing or faulty input leaves untouched.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <openssl/sha.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "module/controllers/ec_service.h"
#include "module/controllers/ec_service_block.h"
#include "module/controllers/table_digest.h"
#include "module/pi/guids.h"
#include "module/pi/hashed_table_hob.h"
#include "module/policy/pch_policy_rows.h"
#include "module/policy/policy_fixture.h"

namespace {

using policy_test::PolicyPlatform;

static_assert(sizeof(SHA256_CTX) == Sha256ContextSize, "the pool context must hold libcrypto's");

// HOB data of the given size: a pattern, the length word L at the start.
std::vector<uint8_t> HashedData(size_t size, uint32_t length) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
  std::memcpy(data.data(), &length, 4);
  return data;
}

std::array<uint8_t, 32> Sha256Of(const uint8_t* bytes, size_t size) {
  std::array<uint8_t, 32> digest{};
  SHA256(bytes, size, digest.data());
  return digest;
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (const uint8_t b : bytes) text += fmt::format("{:02x}", b);
  return text;
}

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& block, size_t offset, size_t size) {
  return {block.begin() + offset, block.begin() + offset + size};
}

// A digest field the silicon code filled, so that one the module overwrites shows.
void PresetDigest(PolicyPlatform& platform, uint8_t value) {
  for (uint16_t i = 0; i < EcBlockDigestSize; ++i) platform.PresetByte(EcServiceBlockGuid, EcBlockDigest + i, value);
}

TEST(EcServiceBlock, FillsEveryFieldFromTheHobAndTheDigestOfTheTable) {
  PolicyPlatform platform;
  const std::vector<uint8_t> data = HashedData(0x300, 0x200);
  ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, data), nullptr);
  EXPECT_EQ(platform.Run([] { return FillEcServiceBlock(); }), EFI_SUCCESS);

  const std::vector<uint8_t> block = platform.Block(EcServiceBlockGuid);
  EXPECT_EQ(Bytes(block, EcBlockHashedWord, 4), Bytes(data, HashedTableWordOffset, 4));
  const std::array<uint8_t, 32> digest = Sha256Of(data.data(), 0x200);
  EXPECT_EQ(Bytes(block, EcBlockDigest, 32), std::vector<uint8_t>(digest.begin(), digest.end()));
  EXPECT_EQ(Bytes(block, EcBlockHashedValue, 8), Bytes(data, HashedTableValueOffset, 8));
  EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockService, 4),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&EcCommandService)));
  EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockReserved, 4), 0u);
  EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockMarkerA, 1), 0xB1u);
  EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockMarkerB, 1), 0xB2u);
  // Nothing else in the block moves.
  std::vector<uint8_t> expected = PolicyPlatform::DefaultBlock(EcServiceBlockGuid);
  std::memcpy(&expected[EcBlockHashedWord], &block[EcBlockHashedWord], EcBlockMarkerB + 1 - EcBlockHashedWord);
  EXPECT_EQ(block, expected);
}

TEST(EcServiceBlock, TableOfOnlyItsLengthWordHashesThoseFourBytes) {
  PolicyPlatform platform;
  ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, HashedData(0x2F8, 4)), nullptr);
  EXPECT_EQ(platform.Run([] { return FillEcServiceBlock(); }), EFI_SUCCESS);
  // SHA-256 of 04 00 00 00.
  EXPECT_EQ(HexOf(Bytes(platform.Block(EcServiceBlockGuid), EcBlockDigest, 32)),
            "fb5e512425fc9449316ec95969ebe71e2d576dbab833d61e2a5b9330fd70ee02");
}

// What leaves the block exactly as the silicon code made it.
TEST(EcServiceBlock, MissingInputsLeaveTheBlockUntouched) {
  struct Case {
    const char* name;
    bool hob;
    uint32_t flags;
    const EFI_GUID* hidden;
    EFI_STATUS status;
  };
  const Case cases[] = {
      {"no HashedTableHob", false, 1, nullptr, EFI_NOT_FOUND},
      {"feature flag clear, HOB there", true, 0xFFFFFFFE, nullptr, EFI_SUCCESS},
      {"no EcServiceBlock", true, 1, &EcServiceBlockGuid, EFI_SUCCESS},
      {"no PreMemFeatureBlock", true, 1, &PreMemFeatureBlockGuid, EFI_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolicyPlatform platform;
    if (c.hob) {
      ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, HashedData(0x300, 0x100)), nullptr);
    }
    platform.PresetDword(PreMemFeatureBlockGuid, PreMemFeatureFlags, c.flags);
    const std::vector<uint8_t> before = platform.Block(EcServiceBlockGuid);
    if (c.hidden != nullptr) platform.HideBlock(*c.hidden);
    EXPECT_EQ(platform.Run([] { return FillEcServiceBlock(); }), c.status);
    if (c.hidden != nullptr) platform.HideBlock(*c.hidden);
    EXPECT_EQ(platform.Block(EcServiceBlockGuid), before);
  }
}

// A length that reaches past the HOB's data is refused: nothing past the HOB is hashed and the
// digest stays as it was; the other fields are still written.
TEST(EcServiceBlock, LengthPastTheHobLeavesTheDigestAsItWas) {
  struct Case {
    uint32_t length;
    bool digested;
  };
  const Case cases[] = {{0x300, true}, {0x301, false}, {0x10000, false}, {0xFFFFFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    PolicyPlatform platform;
    const std::vector<uint8_t> data = HashedData(0x300, c.length);
    ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, data), nullptr);
    PresetDigest(platform, 0x5A);
    EXPECT_EQ(platform.Run([] { return FillEcServiceBlock(); }), c.digested ? EFI_SUCCESS : EFI_BAD_BUFFER_SIZE);
    const std::vector<uint8_t> block = platform.Block(EcServiceBlockGuid);
    const std::array<uint8_t, 32> digest = Sha256Of(data.data(), 0x300);
    EXPECT_EQ(Bytes(block, EcBlockDigest, 32),
              c.digested ? std::vector<uint8_t>(digest.begin(), digest.end()) : std::vector<uint8_t>(32, 0x5A));
    EXPECT_EQ(Bytes(block, EcBlockHashedValue, 8), Bytes(data, HashedTableValueOffset, 8));
    EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockMarkerA, 1), 0xB1u);
  }
}

// A HOB too short for the values it should carry: only what lies inside it is copied.
TEST(EcServiceBlock, ShortHobCopiesOnlyWhatItHolds) {
  PolicyPlatform platform;
  const std::vector<uint8_t> data = HashedData(0x88, 0x88);
  ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, data), nullptr);
  const std::vector<uint8_t> before = platform.Block(EcServiceBlockGuid);
  EXPECT_EQ(platform.Run([] { return FillEcServiceBlock(); }), EFI_SUCCESS);
  const std::vector<uint8_t> block = platform.Block(EcServiceBlockGuid);
  EXPECT_EQ(Bytes(block, EcBlockHashedWord, 4), Bytes(data, HashedTableWordOffset, 4));
  EXPECT_EQ(Bytes(block, EcBlockHashedValue, 8), Bytes(before, EcBlockHashedValue, 8));
  const std::array<uint8_t, 32> digest = Sha256Of(data.data(), 0x88);
  EXPECT_EQ(Bytes(block, EcBlockDigest, 32), std::vector<uint8_t>(digest.begin(), digest.end()));
}

// Without pool for the context the digest is not computed, and the field keeps what it held
// rather than take the bytes of an unfilled buffer.
TEST(EcServiceBlock, NoPoolForTheContextLeavesTheDigestAsItWas) {
  PolicyPlatform platform;
  ASSERT_NE(platform.Core().AddGuidHob(HashedTableHobGuid, HashedData(0x300, 0x200)), nullptr);
  PresetDigest(platform, 0x5A);
  // Every page, then every pool byte the core still has.
  for (uint32_t pages = 1u << 16; pages != 0; pages >>= 1)
    while (platform.Core().AllocatePages(4, pages) != 0) {
    }
  for (uint32_t size = 0x8000; size >= 8; size >>= 1)
    while (platform.Core().AllocatePool(size) != nullptr) {
    }
  ASSERT_EQ(platform.Core().AllocatePool(Sha256ContextSize), nullptr);
  EXPECT_EQ(platform.Run([] { return FillEcServiceBlock(); }), EFI_OUT_OF_RESOURCES);
  const std::vector<uint8_t> block = platform.Block(EcServiceBlockGuid);
  EXPECT_EQ(Bytes(block, EcBlockDigest, 32), std::vector<uint8_t>(32, 0x5A));
  EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockMarkerB, 1), 0xB2u);
  EXPECT_EQ(platform.Field(EcServiceBlockGuid, EcBlockService, 4),
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&EcCommandService)));
}

}  // namespace
