// peisim boot --check: the report as usual, then status 1 with one line per cause on standard error
// when the boot failed or a record was cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/peisim_run.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(BootCheck, ExitsOneForEachKindOfFailureAndSaysWhyOnStandardError) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> err;  // prefixes of the lines, in order
  };
  const Case cases[] = {
      {"the default board", {"boot", "--check"}, 0, {}},
      {"a board too small for the policy tables",
       {"boot", "--check", "--set", "memory-size=64K"},
       1,
       {"peisim: check: boot error: bytes of PCD 278 not installed: Out of Resources",
        "peisim: check: boot error: silicon policy tables not installed: Out of Resources",
        "peisim: check: boot error: HookHostPpi not installed: Out of Resources"}},
      {"a callback that failed", {"boot", "--check", "--set", "missing:Setup"}, 1,
       {"peisim: check: PolicyUpdateCallback returned Not Found"}},
      {"a log cut short", {"boot", "--check", "--set", "Setup[0x6FA]=1", "--set", "pmc:latency-us=400000"}, 1,
       {"peisim: check: cut short: access-log-full: the hardware access log (--trace) held 200000 entries; "}},
      {"the failures unchecked", {"boot", "--set", "missing:Setup"}, 0, {}},
      {"an open security item", {"boot", "--check-security"}, 1, {"peisim: check-security: smram-cache is open: SMRAM at"}},
      {"both checks", {"boot", "--check", "--check-security", "--set", "missing:Setup", "--format", "json"}, 1,
       {"peisim: check: PolicyUpdateCallback returned Not Found",
        "peisim: check-security: flash-protection is open: no write-protected range lies in the BIOS region",
        "peisim: check-security: smram-cache is open: "}},
      {"a bad flag value", {"boot", "--check=maybe"}, 2, {"peisim: "}},
  };
  for (const Case& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), c.err.size()) << c.what << "\n" << run.err;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.err[i])) << c.what << "\n" << lines[i];
    if (c.status != 2) EXPECT_NE(run.out.find("smram-cache"), std::string::npos) << c.what << ": the report is printed";
  }
}

}  // namespace
