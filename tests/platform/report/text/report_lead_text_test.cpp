// The text report's lead, on whole boots: statuses, then security, then what the boot changed on
// one screen, before any detail section; each board's lead says what sets it apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/scenario_loader.h"
#include "platform/report/text/report_text.h"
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
    const std::string text = ReportToText(Boot(board, peisim::LinkedModuleImage(), {}));
    const size_t security = text.find("\nSecurity\n");
    const size_t glance = text.find("\nWhat the boot changed (the sections below give the detail)\n");
    const size_t detail = text.find("\nPOST codes (port 0x80)\n");
    // After the lines that say what made the report, the statuses come first.
    ASSERT_EQ(text.rfind("Report of one boot\n", 0), 0u) << text.substr(0, 200);
    ASSERT_EQ(text.find("\n\n") + 2, text.find("Statuses\n")) << text.substr(0, 400);
    ASSERT_NE(glance, std::string::npos);
    EXPECT_LT(security, glance);
    EXPECT_LT(glance, detail);
    const std::string lead = text.substr(0, detail);
    for (const std::string& line : c.lines) EXPECT_NE(lead.find(line), std::string::npos) << line << "\n" << lead;
  }
}

}  // namespace
}  // namespace platform
