// The report's "flashProtection" key: PchFlashProtectBlock's five range records decoded, with the
// flash region of the flash module that holds each protecting range, in JSON and text, and what
// peisim diff says when they differ.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/integration/boot_test_support.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/json/flash_protection_json.h"
#include "platform/report/model/flash_protection_report.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_html.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tools/peisim/module_map.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;
using Region = BoardDescription::FlashRegion;

// A policy report with only PchFlashProtectBlock, whose records are given as (flags, limit, base).
PolicyReport WithRecords(const std::vector<std::array<uint32_t, 3>>& records) {
  PolicyReport policy;
  PolicyBlockReport block;
  block.name = "PchFlashProtectBlock";
  // 0x1C bytes before the records plus five records of 8 bytes make 0x44, so a sixth record would
  // be written past the end. Records not given stay zero and protect nothing.
  block.bytes.assign(0x44, 0);
  for (size_t k = 0; k < records.size(); ++k) {
    std::memcpy(&block.bytes[0x1C + 8 * k], &records[k][0], 4);
    // Limit and base are 16-bit page numbers in the block, with the limit stored first, so they
    // are narrowed before copying.
    const auto limit = static_cast<uint16_t>(records[k][1]), base = static_cast<uint16_t>(records[k][2]);
    std::memcpy(&block.bytes[0x1C + 8 * k + 4], &limit, 2);
    std::memcpy(&block.bytes[0x1C + 8 * k + 6], &base, 2);
  }
  policy.post.push_back(block);
  return policy;
}

TEST(FlashProtectionReport, NamesTheRegionThatHoldsEachProtectingRange) {
  const std::map<uint32_t, Region> regions = {{0, {0, 0x1000, EFI_SUCCESS}},
                                              {1, {0x1000, 0x7FF000, EFI_SUCCESS}},
                                              {2, {0x800000, 0x800000, EFI_DEVICE_ERROR}}};
  const PolicyReport policy = WithRecords({
      {0x1, 0x7FF, 0x191},   // inside region 1, to its last page
      {0x2, 0x800, 0x7FF},   // one page past region 1: no region holds it
      {0x3, 0x0, 0x0},       // region 0, read and write
      {0x0, 0x7FF, 0x191},   // protects nothing: no region named
      {0x1, 0x900, 0x880},   // in region 2, whose query fails
  });
  const FlashProtectionReport report = CaptureFlashProtection(policy, &regions);
  ASSERT_EQ(report.ranges.size(), 5u);
  EXPECT_EQ(report.ranges[0].region, 1u);
  EXPECT_EQ(report.ranges[0].FirstAddress(), 0x191000u);
  EXPECT_EQ(report.ranges[0].LastAddress(), 0x7FFFFFu);
  EXPECT_EQ(report.ranges[1].region, std::nullopt);
  EXPECT_EQ(report.ranges[2].region, 0u);
  EXPECT_EQ(report.ranges[3].region, std::nullopt);
  EXPECT_EQ(report.ranges[4].region, std::nullopt);

  // Without the flash module no region is named; without the block there is nothing to report.
  EXPECT_EQ(CaptureFlashProtection(policy, nullptr).ranges[0].region, std::nullopt);
  EXPECT_TRUE(CaptureFlashProtection(PolicyReport{}, &regions).ranges.empty());
  EXPECT_TRUE(FlashProtectionToJson(FlashProtectionReport{}).is_null());

  EXPECT_EQ(FlashRangeText(report.ranges[0]),
            "write 0x00191000-0x007FFFFF (base 0x191, limit 0x7FF, flags 0x00000001) in flash region 1");
  EXPECT_EQ(FlashRangeText(report.ranges[1]),
            "read 0x007FF000-0x00800FFF (base 0x7FF, limit 0x800, flags 0x00000002) in no flash region");
  EXPECT_EQ(FlashRangeText(report.ranges[2]).substr(0, 15), "read and write ");
  EXPECT_EQ(FlashRangeText(report.ranges[3]).substr(0, 8), "nothing ");
  EXPECT_EQ(FlashRangeToJson(report.ranges[0]),
            json::parse(R"({"flags": "0x00000001", "base": "0x0191", "limit": "0x07FF", "first": "0x00191000", "last": "0x007FFFFF",
                            "writeProtect": true, "readProtect": false, "region": 1})"));
}


TEST(FlashProtectionReport, TheDefaultBootProtectsTheBiosRegionAboveTheVariables) {
  const BootReport report = BootWith({});
  const json ranges = ReportToJson(report)["flashProtection"]["ranges"];
  ASSERT_EQ(ranges.size(), 5u);
  EXPECT_EQ(ranges[0]["base"], "0x0191");
  EXPECT_EQ(ranges[0]["limit"], "0x0FFF");
  EXPECT_EQ(ranges[0]["writeProtect"], true);
  EXPECT_EQ(ranges[0]["readProtect"], false);
  EXPECT_EQ(ranges[0]["region"], 1);
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(ranges[k]["base"], "0x0000") << k;
    EXPECT_EQ(ranges[k]["writeProtect"], false) << k;
    EXPECT_TRUE(ranges[k]["region"].is_null()) << k;
  }
  const std::string text = ReportToText(report);
  EXPECT_NE(text.find("Flash protected ranges (PchFlashProtectBlock)\n  range 0: write 0x00191000-0x00FFFFFF (base "
                      "0x191, limit 0xFFF, flags 0x______5D) in flash region 1\n"),
            std::string::npos)
      << text;

  // Without the flash module nothing is protected and no region is named.
  const json without = ReportToJson(BootWith({"absent:FlashRegionPpi"}))["flashProtection"]["ranges"];
  EXPECT_EQ(without[0]["writeProtect"], false);
  EXPECT_EQ(without[0]["base"], "0x5C5C");
}

TEST(FlashProtectionReport, DiffListsTheRecordsThatDiffer) {
  const BootReport base = BootWith({});
  const BootReport moved = BootWith({"flash-region:1=0x1000+0x1000000"});
  const ReportDiff diff = DiffReports(base, moved);
  ASSERT_EQ(diff.flashRanges.size(), 1u);
  EXPECT_EQ(diff.flashRanges[0].index, 0u);
  ASSERT_TRUE(diff.flashRanges[0].after.has_value());
  EXPECT_EQ(diff.flashRanges[0].after->base, 0x192);
  EXPECT_EQ(diff.flashRanges[0].after->limit, 0x1000);
  EXPECT_FALSE(diff.Empty());

  const json out = ReportDiffToJson(diff);
  ASSERT_EQ(out["flashRanges"].size(), 1u);
  EXPECT_EQ(out["flashRanges"][0]["range"], 0);
  EXPECT_EQ(out["flashRanges"][0]["before"]["base"], "0x0191");
  EXPECT_EQ(out["flashRanges"][0]["after"]["base"], "0x0192");
  const std::string text = ReportDiffToText(diff);
  EXPECT_NE(text.find("  ~ range 0: write 0x00191000-0x00FFFFFF (base 0x191, limit 0xFFF, flags 0x______5D) in flash "
                      "region 1 -> write 0x00192000-0x01000FFF (base 0x192, limit 0x1000, flags 0x______5D) in flash "
                      "region 1"),
            std::string::npos)
      << text;

  EXPECT_TRUE(DiffReports(base, BootWith({})).flashRanges.empty());
}

// A side whose block still holds the silicon default's fill shows the fill as fill, in the text
// diff and on the page, and no decimal is made of it.
TEST(FlashProtectionReport, DiffShowsTheFillAsFillOnEitherSide) {
  const ReportDiff diff = DiffReports(BootWith({}), BootWith({"Pch[0x657]=0"}));
  const std::string text = ReportDiffToText(diff);
  EXPECT_NE(text.find("    byte  0x1C  0x5D -> fill\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    dword 0x20  0x01910FFF -> fill\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(93 -> 92)"), std::string::npos) << text;
  const std::string page = ReportDiffToHtml(diff);
  EXPECT_NE(page.find(">fill<"), std::string::npos);
  EXPECT_EQ(page.find("0x5C (92)"), std::string::npos);
}

}  // namespace
}  // namespace platform
