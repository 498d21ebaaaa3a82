// peisim boot --check-security and the security items in peisim diff.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/peisim_run.h"

namespace {

// The SMM range registers over the default board's TSEG: with them every item holds.
const std::vector<std::string> SmrrSets = {"--set", "msr:0xFE=0xD0A", "--set", "msr:0x1F2=0x7B000006",
                                           "--set", "msr:0x1F3=0xFF800800"};

// Takes `front` by value so it can be extended and returned without touching the caller's list.
// `back` goes after it, so Args({"boot", "--check-security"}, SmrrSets) gives 2 + 6 = 8 arguments.
std::vector<std::string> Args(std::vector<std::string> front, const std::vector<std::string>& back = {}) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

TEST(CheckSecurity, ExitsOneForAnOpenItemZeroWhenAllHoldAndTwoForBadInputAfterPrintingTheReport) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
  };
  // Status 1 needs both an open item and the flag: plain `boot` has the same open item as the
  // first case and still ends with 0. In the third case the SMRR settings close the cache item, so
  // the 1 comes from the flash. The value 256 is one past what a byte holds.
  const Case cases[] = {
      {"the default board, whose TSEG is cached without SMRR", Args({"boot", "--check-security"}), 1},
      {"the default board with SMRR", Args({"boot", "--check-security"}, SmrrSets), 0},
      {"SMRR, but the flash left writable", Args({"boot", "--check-security", "--set", "Pch[0x657]=0"}, SmrrSets), 1},
      {"SMRR, in JSON", Args({"boot", "--check-security", "--format", "json"}, SmrrSets), 0},
      {"an open item, without the check", Args({"boot"}), 0},
      {"a bad --set", Args({"boot", "--check-security", "--set", "Pch[0x657]=256"}), 2},
      {"a bad flag value", Args({"boot", "--check-security=maybe"}), 2},
  };
  for (const Case& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    // The report names the item whether it is open or holds, in text and in JSON, and without
    // --check-security too. Runs refused with 2 are left out of this check.
    if (c.status != 2) {
      EXPECT_NE(run.out.find("smram-cache"), std::string::npos) << c.what;
    }
  }
}

TEST(SecurityDiff, AnItemWhoseVerdictOrDecidingValuesChangeIsListedInTextAndJson) {
  const PeisimRun json = Peisim({"diff", "--set", "Pch[0x657]=0", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto diff = nlohmann::json::parse(json.out);
  // `diff` is const, and indexing a const JSON array past its end is undefined, so the test must
  // stop here unless there is exactly one item.
  ASSERT_EQ(diff["security"].size(), 1u) << diff["security"].dump(2);
  const auto& item = diff["security"][0];
  EXPECT_EQ(item["key"], "flash-protection");
  EXPECT_EQ(item["before"]["verdict"], "holds");
  EXPECT_EQ(item["after"]["verdict"], "open");
  EXPECT_EQ(item["after"]["deciding"][0], nlohmann::json({{"name", "Pch[0x657]"}, {"value", "0x00"}}));

  const PeisimRun text = Peisim({"diff", "--set", "Pch[0x657]=0"});
  // The leading newline ties the heading to the start of a line. The old verdict follows `~` and
  // the new one `->`, with the changed deciding value below them.
  EXPECT_NE(text.out.find("\nSecurity\n  ~ holds  flash-protection: "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("    -> open   flash-protection: no write-protected range lies in the BIOS region\n"),
            std::string::npos);
  EXPECT_NE(text.out.find("      Pch[0x657]: 0x01 -> 0x00\n"), std::string::npos);

  // A change that decides nothing here leaves the section out.
  const auto quiet = nlohmann::json::parse(Peisim({"diff", "--set", "pcd:205=1", "--format", "json"}).out);
  EXPECT_TRUE(quiet["security"].empty()) << quiet["security"].dump(2);
}

}  // namespace
