// The report's decode of EcServiceBlock and its check of the digest against the table.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <optional>
#include <vector>

#include "module/pi/ec_service.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/model/ec_service_report.h"
#include "platform/report/text/ec_service_text.h"

namespace {

using platform::EcDigestCheck;

// The length word is stored apart from the real size, so a case can claim more bytes than the
// table has. The size must be at least 4, because the word overwrites the first four pattern
// bytes.
std::vector<uint8_t> Table(uint32_t length, size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 3 + 1);
  std::memcpy(data.data(), &length, 4);
  return data;
}

// The digest covers the first length bytes of the table, its length word included, so length must
// not exceed the size of digestOf.
platform::PolicyReport PolicyWith(const std::vector<uint8_t>& digestOf, size_t length) {
  std::vector<uint8_t> block(0x54, 0);
  SHA256(digestOf.data(), length, block.data() + EcBlockDigest);
  const uint32_t service = 0x12345678;
  std::memcpy(block.data() + EcBlockService, &service, 4);
  block[EcBlockMarkerA] = 0xB1;
  block[EcBlockMarkerB] = 0xB2;
  platform::PolicyReport policy;
  policy.post.push_back({"EcServiceBlock", EcServiceBlockGuid, block});
  return policy;
}

TEST(EcServiceReport, DigestIsCheckedAgainstTheTable) {
  const std::vector<uint8_t> table = Table(0x40, 0x80);
  struct Case {
    const char* name;
    platform::PolicyReport policy;
    std::optional<std::vector<uint8_t>> hob;
    EcDigestCheck check;
  };
  // The table's length word says 0x40, so a digest over 0x3F bytes differs. The fourth table
  // claims 0x81 bytes but has 0x80, one too many, and the last has two bytes where the length word
  // needs four. Both give LengthPastHob and not Differs, as there is no complete range to hash.
  const Case cases[] = {
      {"matches", PolicyWith(table, 0x40), table, EcDigestCheck::Matches},
      {"one byte short", PolicyWith(table, 0x3F), table, EcDigestCheck::Differs},
      {"no HOB", PolicyWith(table, 0x40), std::nullopt, EcDigestCheck::NoTable},
      {"length past the HOB", PolicyWith(table, 0x40), Table(0x81, 0x80), EcDigestCheck::LengthPastHob},
      {"HOB without its length word", PolicyWith(table, 0x40), std::vector<uint8_t>{1, 2}, EcDigestCheck::LengthPastHob},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::EcServiceReport report = platform::DecodeEcService(c.policy, c.hob);
    ASSERT_TRUE(report.blockFound);
    EXPECT_EQ(report.check, c.check);
    // The block's own fields must decode the same in each case, whatever the digest check says,
    // even with no table at all.
    EXPECT_EQ(report.service, 0x12345678u);
    EXPECT_EQ(report.markerA, 0xB1);
    EXPECT_EQ(platform::EcServiceToJson(report)["digestCheck"].is_string(), true);
  }
}

TEST(EcServiceReport, NoBlockIsSaidSo) {
  // A table without a block is not an error: the text says so and the JSON is null.
  const platform::EcServiceReport report = platform::DecodeEcService({}, Table(4, 8));
  EXPECT_FALSE(report.blockFound);
  EXPECT_NE(platform::EcServiceToText(report).find("no EcServiceBlock"), std::string::npos);
  EXPECT_TRUE(platform::EcServiceToJson(report).is_null());
}

}  // namespace
