// Whole boots: the EC service block the silicon code receives from the default board and from
// boards whose hashed table differs.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <vector>

#include "boot_test_support.h"
#include "module/controllers/ec_service.h"
#include "module/pi/ec_service.h"
#include "platform/board/default_ec.h"

namespace {

std::vector<uint8_t> EcBlock(const platform::BootReport& report) {
  const platform::PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "EcServiceBlock");
  return block == nullptr ? std::vector<uint8_t>{} : block->bytes;
}

std::vector<uint8_t> Sha256Of(const std::vector<uint8_t>& bytes, size_t size) {
  std::vector<uint8_t> digest(32);
  SHA256(bytes.data(), size, digest.data());
  return digest;
}

std::vector<uint8_t> Digest(const std::vector<uint8_t>& block) {
  return {block.begin() + EcBlockDigest, block.begin() + EcBlockDigest + EcBlockDigestSize};
}

TEST(EcServiceBoot, DefaultBoardHandsTheSiliconCodeTheTableDigestAndTheServiceRoutine) {
  const std::vector<uint8_t> block = EcBlock(BootWith({}));
  ASSERT_GE(block.size(), EcBlockMarkerB + 1);
  const std::vector<uint8_t> table = platform::DefaultHashedTable();
  EXPECT_EQ(Digest(block), Sha256Of(table, platform::DefaultHashedTableLength));
  uint32_t service = 0;
  std::memcpy(&service, &block[EcBlockService], 4);
  EXPECT_EQ(service, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&EcCommandService)));
  EXPECT_EQ(block[EcBlockMarkerA], 0xB1);
  EXPECT_EQ(block[EcBlockMarkerB], 0xB2);
}

TEST(EcServiceBoot, BoardTableSettingsReachTheDigest) {
  // A table of only its length word.
  EXPECT_EQ(Digest(EcBlock(BootWith({"hashed-table:0=04000000"}))), Sha256Of({4, 0, 0, 0}, 4));
  // A length past the HOB: the digest field keeps the silicon code's value.
  const std::vector<uint8_t> untouched = EcBlock(BootWith({"absent:HashedTableHob"}));
  EXPECT_EQ(Digest(EcBlock(BootWith({"hashed-table:0=01030000"}))), Digest(untouched));
  // The feature flag clear: the whole block as the silicon code made it.
  EXPECT_EQ(EcBlock(BootWith({"policy:PreMemFeatureBlock.d[0x24]=0"})), untouched);
}

}  // namespace
