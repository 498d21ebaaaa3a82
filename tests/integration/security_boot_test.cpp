// The security summary of whole boots: each item holds on one board and is open on another, with
// the board value that decides it named among its deciding values.
#include <gtest/gtest.h>

#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tests/integration/boot_test_support.h"

namespace {

using platform::SecurityVerdict;

const platform::SecurityItemReport* ItemOf(const platform::BootReport& report, const std::string& key) {
  for (const auto& item : report.security.items)
    if (item.key == key) return &item;
  return nullptr;
}

std::string DecidingValue(const platform::SecurityItemReport& item, const std::string& name) {
  for (const auto& value : item.deciding)
    if (value.name == name) return value.value;
  return "(not named)";
}

// The SMM range registers over the default board's 8 MiB of TSEG at 0x7B000000.
const std::vector<std::string> Smrr = {"msr:0xFE=0xD0A", "msr:0x1F2=0x7B000006", "msr:0x1F3=0xFF800800"};

TEST(SecurityBoot, EveryItemIsEvaluatedInItsOrder) {
  const platform::BootReport report = BootWith({});
  std::vector<std::string> keys;
  for (const auto& item : report.security.items) keys.push_back(item.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"gpio-locks", "flash-protection", "smram-cache", "me-lock", "trace-hub-lock",
                                            "lpc-decodes", "parser-bounds:allocations", "parser-bounds:flash-reads",
                                            "parser-bounds:logo"}));
  // The default board caches its TSEG write-back, as the end-of-PEI set-up intends, on a processor
  // without SMM range registers: that one item is open, and nothing else.
  for (const auto& item : report.security.items)
    EXPECT_EQ(item.verdict, item.key == "smram-cache" ? SecurityVerdict::Open : SecurityVerdict::Holds)
        << item.key << ": " << item.reason;
}

TEST(SecurityBoot, EachItemHoldsOnOneBoardAndIsOpenOnAnother) {
  struct Case {
    const char* key;
    std::vector<std::string> sets;
    SecurityVerdict verdict;
    const char* decidingName;   // a deciding value the item must name, or nullptr
    const char* decidingValue;  // with its value, or a part of it
  };
  const Case cases[] = {
      {"gpio-locks", {}, SecurityVerdict::Holds, "unlock HOB", "(none made)"},
      // Without the P2SB the lock messages reach no pad.
      {"gpio-locks", {"device:p2sb=hidden"}, SecurityVerdict::Open, "pad 0x07000000 (group 0 pad 0)", "config and output unlocked"},
      {"flash-protection", {}, SecurityVerdict::Holds, "range 0", "0x00191000-0x00FFFFFF, in region 1"},
      {"flash-protection", {"Pch[0x657]=0"}, SecurityVerdict::Open, "Pch[0x657]", "0x00"},
      {"flash-protection", {"boot-mode=0x20"}, SecurityVerdict::Open, "boot mode", "0x20"},
      {"smram-cache", {}, SecurityVerdict::Open, "SMRAM 0x7B001000-0x7B7FFFFF", "WB at 0x7B001000"},
      {"smram-cache", Smrr, SecurityVerdict::Holds, "SMRAM 0x7B001000-0x7B7FFFFF", "WB at 0x7B001000; inside the SMRR"},
      // An SMRR of 4 MiB leaves the upper half of TSEG to the cache.
      {"smram-cache", {"msr:0xFE=0xD0A", "msr:0x1F2=0x7B000006", "msr:0x1F3=0xFFC00800"}, SecurityVerdict::Open, nullptr, nullptr},
      // Without MTRR support nothing is cacheable.
      {"smram-cache", {"cpuid:1.edx=0"}, SecurityVerdict::Holds, nullptr, nullptr},
      {"me-lock", {}, SecurityVerdict::Holds, "0xFE001024", "0x00"},
      {"me-lock", {"mmio8:0xFE001024=4", "Me[0x10]=1"}, SecurityVerdict::Holds, "MeOptionBlock 0x1C", "option bits 4-5 = 2"},
      // At policy level 0 no domain runs: the register's hold never reaches the block.
      {"me-lock", {"mmio8:0xFE001024=4", "Setup[0x2E]=0"}, SecurityVerdict::Open, "0xFE001024", "0x04"},
      {"trace-hub-lock", {}, SecurityVerdict::Holds, nullptr, nullptr},
      {"trace-hub-lock", {"device:trace-hub0.status=0x01000000"}, SecurityVerdict::Open, "trace hub 0 status", "(in use)"},
      {"trace-hub-lock", {"device:trace-hub0.status=0x01000000", "device:me.status6c=2"}, SecurityVerdict::Holds,
       "0:22:0 reg 0x6C", "locked by the ME"},
      {"lpc-decodes", {}, SecurityVerdict::Holds, nullptr, nullptr},
      {"lpc-decodes", {"NV_SIO0_LD0[0]=1"}, SecurityVerdict::Holds, "0:31:0 reg 0x84 (generic range 0)", "ports 0x200-0x2FF"},
      // Decodes earlier firmware left open with no Super I/O device behind them.
      {"lpc-decodes", {"device:lpc.generic1=0x000C0A01"}, SecurityVerdict::Open, "0:31:0 reg 0x88 (generic range 1)", "ports 0xA00-0xA0F"},
      {"lpc-decodes", {"device:lpc.decode-enables=0x4"}, SecurityVerdict::Open, "NV_SIO0_LD2[0..1]", "enabled 0"},
      {"parser-bounds:allocations", {}, SecurityVerdict::Holds, nullptr, nullptr},
      {"parser-bounds:flash-reads", {}, SecurityVerdict::Holds, "reads outside every volume", "0"},
      // The look for the microcode volume's header where there is none is no overrun.
      {"parser-bounds:flash-reads", {"microcode-volume=absent"}, SecurityVerdict::Holds, "read at 0xFFCD0028",
       "a look for the microcode volume's header"},
      {"parser-bounds:logo", {}, SecurityVerdict::Holds, "SaGraphicsBlock width x height", "96 x 64"},
  };
  for (const Case& c : cases) {
    std::string label = c.key;
    for (const auto& set : c.sets) label += " " + set;
    const platform::BootReport report = BootWith(c.sets);
    const platform::SecurityItemReport* item = ItemOf(report, c.key);
    ASSERT_NE(item, nullptr) << label;
    EXPECT_EQ(item->verdict, c.verdict) << label << ": " << item->reason;
    if (c.decidingName != nullptr) {
      EXPECT_NE(DecidingValue(*item, c.decidingName).find(c.decidingValue), std::string::npos)
          << label << ": " << c.decidingName << " = " << DecidingValue(*item, c.decidingName);
    }
  }
}

TEST(SecurityBoot, TheReportPrintsTheSectionAfterTheStatusesAndInJson) {
  const platform::BootReport report = BootWith({});
  const std::string text = platform::ReportToText(report);
  const size_t statuses = text.find("Statuses\n");
  const size_t security = text.find("\nSecurity (");
  const size_t values = text.find("\nSecurity: the values behind each verdict\n");
  const size_t postCodes = text.find("\nPOST codes");
  ASSERT_NE(security, std::string::npos);
  EXPECT_LT(statuses, security);
  EXPECT_LT(security, values);
  EXPECT_LT(values, postCodes);
  EXPECT_NE(text.find("  open   smram-cache: SMRAM at 0x7B000000 is cacheable and no valid SMRR covers it\n"
                      "      MSR 0xFE (MTRRCAP) = 0x50A (no SMRR)\n"),
            std::string::npos);
  // A value of an item that holds is in the detail alone.
  EXPECT_NE(text.find("  holds  flash-protection\n      Pch[0x657] = 0x01\n", values), std::string::npos);
  EXPECT_GT(text.find("      Pch[0x657] = 0x01\n"), values);

  const auto json = platform::ReportToJson(report);
  ASSERT_EQ(json["security"].size(), report.security.items.size());
  const auto& smram = json["security"][2];
  EXPECT_EQ(smram["key"], "smram-cache");
  EXPECT_EQ(smram["verdict"], "open");
  EXPECT_EQ(smram["reason"], report.security.items[2].reason);
  EXPECT_EQ(smram["deciding"][0]["name"], "MSR 0xFE (MTRRCAP)");
  EXPECT_EQ(json["security"][0]["verdict"], "holds");
}

}  // namespace
