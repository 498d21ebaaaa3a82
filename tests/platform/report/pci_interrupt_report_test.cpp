// The report's PCI interrupt entries: PchInterruptBlock decoded entry by entry, as text and JSON,
// and compared between two boots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/pi/pch_interrupt_block.h"
#include "module/pi/policy_table.h"
#include "platform/report/model/boot_report.h"
#include "platform/report/json/pci_interrupt_json.h"
#include "platform/report/model/pci_interrupt_report.h"
#include "platform/report/text/pci_interrupt_text.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"

namespace {

using platform::PciInterruptEntryReport;
using platform::PciInterruptReport;

// A block of room entries of which the count byte claims count.
platform::PolicyReport PolicyWith(uint8_t count, size_t room, const std::vector<uint32_t>& entries) {
  // The offset of entry number room is the end of the last entry, so it serves as the block's
  // size. The 0x5C filler makes a slot that was never written recognisable if it is decoded by
  // mistake. The caller must pass no more entries than room, since the writes below are unchecked.
  std::vector<uint8_t> block(PchInterruptEntryOffset(room), 0x5C);
  block[PchInterruptEntryCount] = count;
  for (size_t j = 0; j < entries.size(); ++j)
    for (size_t b = 0; b < 4; ++b) block[PchInterruptEntryOffset(j) + b] = static_cast<uint8_t>(entries[j] >> (8 * b));
  platform::PolicyReport policy;
  policy.post.push_back({"PchInterruptBlock", PchInterruptBlockGuid, block});
  return policy;
}

TEST(PciInterruptReport, EntriesAsTheBlockHoldsThem) {
  const PciInterruptReport report =
      platform::DecodePciInterrupts(PolicyWith(3, 3, {0x0B010013, 0x0B03021C, 0xFF04031F}));
  ASSERT_TRUE(report.blockFound);
  EXPECT_EQ(report.count, 3);
  EXPECT_EQ(report.entries, (std::vector<PciInterruptEntryReport>{{0x13, 0, 1, 11}, {0x1C, 2, 3, 11}, {0x1F, 3, 4, 0xFF}}));

  const std::string text = platform::PciInterruptsToText(report);
  EXPECT_NE(text.find("0x13.0 INTA line 11"), std::string::npos) << text;
  EXPECT_NE(text.find("0x1C.2 INTC line 11"), std::string::npos) << text;
  EXPECT_NE(text.find("0x1F.3 INTD no line"), std::string::npos) << text;

  const auto json = platform::PciInterruptsToJson(report);
  EXPECT_EQ(json["count"], 3);
  ASSERT_EQ(json["entries"].size(), 3u);
  EXPECT_EQ(json["entries"][1], (nlohmann::ordered_json{{"device", 0x1C}, {"function", 2}, {"pin", "INTC"}, {"line", 11}}));
  EXPECT_EQ(json["entries"][2]["line"], 255);
}

// The count byte is data from the block and may disagree with its size: 200 claimed in a block
// with room for 2 must yield 2 entries. In 0x05070113 the pin byte is 7, which has no INTx name,
// so the text shows it as 0x07.
TEST(PciInterruptReport, CountsAndPinsOutsideTheirRange) {
  struct Case {
    const char* what;
    platform::PolicyReport policy;
    size_t entries;
    const char* text;
  };
  const Case cases[] = {
      {"a count past the block shows the entries it holds", PolicyWith(200, 2, {0x0B010013, 0x0B020113}), 2,
       "200 entries claimed, 2 in the block"},
      {"a count of 0", PolicyWith(0, 2, {0x0B010013}), 0, "no entries"},
      {"pin 0 and pin 7", PolicyWith(2, 2, {0x05000013, 0x05070113}), 2, "0x13.1 0x07 line 5"},
      {"no block", platform::PolicyReport{}, 0, "no PchInterruptBlock"},
  };
  for (const Case& c : cases) {
    // The trace names the case in each failure below, which the bare entry count would not.
    SCOPED_TRACE(c.what);
    const PciInterruptReport report = platform::DecodePciInterrupts(c.policy);
    EXPECT_EQ(report.entries.size(), c.entries);
    const std::string text = platform::PciInterruptsToText(report);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  EXPECT_EQ(platform::PciInterruptPinText(0), "none");
  // A report without a block becomes JSON null, so a reader can tell it from a block that holds no
  // entries.
  EXPECT_EQ(platform::PciInterruptsToJson(PciInterruptReport{}), nullptr);
}

TEST(PciInterruptReport, DiffPairsEntriesByDeviceAndFunction) {
  platform::BootReport base, other;
  // The block has room for 4 but counts 3, so the filler in the fourth slot must not appear as a
  // removed entry in the diff.
  base.pciInterrupts = platform::DecodePciInterrupts(PolicyWith(3, 4, {0xFF010013, 0xFF03021C, 0xFF04031F}));
  other.pciInterrupts =
      platform::DecodePciInterrupts(PolicyWith(4, 4, {0xFF010013, 0x0B03021C, 0x0A02031F, 0x07010015}));
  const platform::ReportDiff diff = platform::DiffReports(base, other);
  // Device 0x13 is equal on both sides and is left out. 0x1F.3 changes both pin and line, yet
  // stays one changed entry because device and function are the key; 0x15.0 exists in the second
  // boot alone.
  ASSERT_EQ(diff.pciInterrupts.size(), 3u);
  EXPECT_EQ(diff.pciInterrupts[0].change, platform::DiffChange::Changed);
  EXPECT_EQ(diff.pciInterrupts[1].change, platform::DiffChange::Changed);
  EXPECT_EQ(diff.pciInterrupts[2].change, platform::DiffChange::Added);
  // The two reports differ in nothing but their interrupt entries, so these must be enough to make
  // the whole diff count as non-empty.
  EXPECT_FALSE(diff.Empty());

  const std::string text = platform::ReportDiffToText(diff);
  EXPECT_NE(text.find("0x1C.2 INTC no line -> 0x1C.2 INTC line 11"), std::string::npos) << text;
  EXPECT_NE(text.find("0x1F.3 INTD no line -> 0x1F.3 INTB line 10"), std::string::npos) << text;
  EXPECT_NE(text.find("0x15.0 INTA line 7"), std::string::npos) << text;
  const auto json = platform::ReportDiffToJson(diff);
  ASSERT_EQ(json["pciInterrupts"].size(), 3u);
  // 0x0A02031F has pin byte 2, hence INTB after the change.
  EXPECT_EQ(json["pciInterrupts"][1]["after"]["pin"], "INTB");
  EXPECT_EQ(json["pciInterrupts"][2]["change"], "added");

  EXPECT_TRUE(platform::DiffReports(base, base).pciInterrupts.empty());
}

}  // namespace
