// Whole boots: the EC service block the silicon code receives from the default board and from
// boards whose hashed table differs.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <vector>

#include "boot_test_support.h"
#include "module/controllers/ec_service.h"
#include "module/pi/ec_service.h"
#include "platform/board/module_image_symbols.h"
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
  const platform::BootReport report = BootWith({});
  const std::vector<uint8_t> block = EcBlock(report);
  ASSERT_GE(block.size(), EcBlockMarkerB + 1);
  const std::vector<uint8_t> table = platform::DefaultHashedTable();
  EXPECT_EQ(Digest(block), Sha256Of(table, platform::DefaultHashedTableLength));
  // The report names the routine the module stored, and shows it where the image holds it.
  const platform::CodeReference* code = platform::CodeReferenceAt(
      report.policy.FindBlock(PolicyStage::PostMem, "EcServiceBlock")->codeReferences, EcBlockService);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->symbol, "EcCommandService");
  EXPECT_EQ(code->imageOffset, platform::ModuleImageFunctionOffset("EcCommandService"));
  uint32_t service = 0;
  std::memcpy(&service, &block[EcBlockService], 4);
  EXPECT_EQ(service, code->imageOffset.value_or(0));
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

namespace {

using Kind = platform::BoardDescription::EcCall::Kind;

struct EcSession {
  std::vector<std::string> settings;
  std::vector<EFI_STATUS> statuses;
  std::vector<uint8_t> reads;  // the bytes of the successful reads
  uint64_t leastTimeUs;        // virtual time the session at least costs
};

TEST(EcServiceBoot, SiliconCodeTalksToTheEcThroughTheModulesRoutine) {
  const std::vector<EcSession> sessions = {
      {{}, {EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS}, {0x1A, 0x05}, 0},
      {{"ec-calls=cmd:0x80,data:0x10,read", "ec-command:0x80=7E"}, {EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS}, {0x7E}, 0},
      // A byte left in the output buffer is drained before the command, so the answer is fresh.
      {{"ec-fault=stale-output:0x33"}, {EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS}, {0x1A, 0x05}, 10},
      // Each read waits out its 131 072 polls of 15 us.
      {{"ec-fault=no-answer"}, {EFI_SUCCESS, EFI_TIMEOUT, EFI_TIMEOUT}, {}, 2 * 131072ull * 15},
      {{"ec-fault=input-never-drains", "ec-calls=cmd:0x90,data:1"}, {EFI_SUCCESS, EFI_DEVICE_ERROR}, {}, 131072ull * 15},
      {{"ec-calls=none"}, {}, {}, 0},
  };
  for (const EcSession& session : sessions) {
    const std::string name = session.settings.empty() ? "default board" : session.settings.front();
    const platform::BootReport report = BootWith(session.settings);
    std::vector<EFI_STATUS> statuses;
    std::vector<uint8_t> reads;
    for (const platform::EcServiceCall& call : report.ecService.calls) {
      statuses.push_back(call.status);
      if (call.call.kind == Kind::Read && call.status == EFI_SUCCESS) reads.push_back(call.result);
    }
    EXPECT_EQ(statuses, session.statuses) << name;
    EXPECT_EQ(reads, session.reads) << name;
    EXPECT_GE(report.timeUs, session.leastTimeUs) << name;
  }
}

TEST(EcServiceBoot, NoRoutineInTheBlockMeansNoEcCall) {
  // Without the post-memory table the module fills no block, so there is no routine to call.
  EXPECT_TRUE(BootWith({"absent:PostMemPolicyPpi"}).ecService.calls.empty());
  EXPECT_TRUE(BootWith({"policy:PreMemFeatureBlock.d[0x24]=0"}).ecService.calls.empty());
}

}  // namespace
