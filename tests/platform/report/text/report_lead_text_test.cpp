// The text report's lead, on whole boots: statuses, then security, then what the boot changed on
// one screen, before any detail section; each board's lead says what sets it apart. The security
// values left out of the lead open the detail, every one of them.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/board/scenario_loader.h"
#include "platform/report/text/report_text.h"
#include "platform/report/text/security_text.h"
#include "tests/integration/boot_test_support.h"

namespace platform {
namespace {

TEST(ReportLeadText, StatusesSecurityAndWhatTheBootChangedComeBeforeTheDetail) {
  const struct {
    const char* board;
    std::vector<std::string> sets;
    const char* scenario;
    std::vector<std::string> lines;
  } cases[] = {
      {"default", {}, nullptr,
       {"  policy       281 fields changed in 29 blocks (pre-memory 0, post-memory 281); most: PchRootPortBlock 85, "
        "PchEmmcBlock 30, PchInterruptBlock 21\n",
        "  GPIO         368 pads changed: 366 only locked or unlocked, 2 reconfigured (4.10, 4.11); "
        "368 configuration-locked, 0 not\n",
        "  LPC decodes  none opened\n",
        "  MTRRs        33 writes, 3 of 10 variable pairs written valid; 0-640K WB, 640K-768K UC, 768K-1M WP, "
        "1M-1976M WB, 1976M-4G UC, 4G-512G WB\n",
        "  PEI core     5 HOBs made, 2 PPIs installed, 5 notifications registered\n",
        "  POST codes   2: first 0x9600, last 0x967F\n",
        "  boot         1201000 us of virtual time, deepest stack use "}},
      {"a failed callback", {"missing:Setup"}, nullptr,
       {"  PolicyUpdateCallback     Not Found\n", "  policy       no field differs from the silicon defaults\n",
        "  GPIO         368 pads changed: 368 only locked or unlocked, 0 reconfigured; ",
        "  PEI core     5 HOBs made, 0 PPIs installed, 3 notifications registered\n"}},
      // A processor with more than 16 variable pairs: every pair up to MSR 0x23F counts.
      {"twenty variable pairs", {"msr:0xFE=0x514"}, nullptr,
       {"  MTRRs        53 writes, 3 of 20 variable pairs written valid; "}},
      {"an open flash", {"Pch[0x657]=0"}, nullptr,
       {"  open   flash-protection: ", "      Pch[0x657] = 0x00\n"}},
      {"the SMRAM rounding scenario", {}, "scenarios/smram-rounding.toml",
       {"  MTRRs        33 writes, 4 of 10 variable pairs written valid; 0-640K WB, 640K-768K UC, 768K-1M WP, "
        "1M-1720M WB, 1720M-4G UC, 4G-512G WB\n",
        "  PEI core     6 HOBs made, 2 PPIs installed, 5 notifications registered\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    BoardDescription board = DefaultBoard();
    if (c.scenario != nullptr) ApplyScenarioFile(board, c.scenario);
    for (const std::string& change : c.sets) ApplySetOption(board, change);
    const BootReport report = Boot(board, peisim::LinkedModuleImage(), {});
    const std::string text = ReportToText(report);
    const size_t security =
        text.find("\nSecurity (every item's deciding values: \"Security: the values behind each verdict\" below)\n");
    const size_t glance = text.find("\nWhat the boot changed (the sections below give the detail)\n");
    const size_t values = text.find("\nSecurity: the values behind each verdict\n");
    const size_t detail = text.find("\nPOST codes (port 0x80)\n");
    // After the lines that say what made the report, the statuses come first.
    ASSERT_EQ(text.rfind("Report of one boot\n", 0), 0u) << text.substr(0, 200);
    ASSERT_EQ(text.find("\n\n") + 2, text.find("Statuses\n")) << text.substr(0, 400);
    ASSERT_NE(security, std::string::npos) << text.substr(0, 2000);
    ASSERT_NE(glance, std::string::npos);
    EXPECT_LT(security, glance);
    ASSERT_LT(glance, values);
    ASSERT_LT(values, detail);
    const std::string lead = text.substr(0, values);
    EXPECT_LE(std::count(lead.begin(), lead.end(), '\n'), 50) << "the lead no longer fits one screen:\n" << lead;
    for (const std::string& line : c.lines) EXPECT_NE(lead.find(line), std::string::npos) << line << "\n" << lead;

    // The lead keeps an open item's deciding values under it and no others; the detail keeps all.
    const std::string behind = text.substr(values, detail - values);
    for (const SecurityItemReport& item : report.security.items) {
      std::string underLead;
      std::string underDetail;
      for (const SecurityValueReport& value : item.deciding) underDetail += fmt::format("      {} = {}\n", value.name, value.value);
      if (item.verdict == SecurityVerdict::Open) underLead = underDetail;
      const std::string inLead = "  " + SecurityItemLine(item) + "\n";
      const size_t at = lead.find(inLead);
      ASSERT_NE(at, std::string::npos) << inLead << lead;
      EXPECT_EQ(lead.compare(at + inLead.size(), underLead.size(), underLead), 0) << item.key << "\n" << lead;
      EXPECT_NE(lead.compare(at + inLead.size() + underLead.size(), 6, "      "), 0) << item.key << "\n" << lead;
      const std::string inDetail = fmt::format("  {:<5}  {}\n", SecurityVerdictName(item.verdict), item.key) + underDetail;
      EXPECT_NE(behind.find(inDetail), std::string::npos) << inDetail << behind;
    }
  }
}

}  // namespace
}  // namespace platform
