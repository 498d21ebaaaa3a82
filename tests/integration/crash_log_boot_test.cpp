// Whole boots with the crash-log capture: the default board's log captured when Setup asks for it,
// nothing captured otherwise, and the PMC's faults costing the boot nothing but the log.
#include <gtest/gtest.h>

#include <cstring>

#include "integration/boot_test_support.h"
#include "module/pi/crash_log_hob.h"

namespace {

using platform::BootReport;

// The pointer leads into the report's own HOB list, so a caller that reads through it must keep
// the report in a variable; a temporary report will do only for a null check within the same
// expression.
const platform::HobReport* CrashLogHob(const BootReport& report) {
  for (const auto& hob : report.hobs)
    if (hob.name == "CrashLogHob") return &hob;
  return nullptr;
}

// Integer division counts whole entries only, so trailing bytes too few for another entry are left
// out of the copy.
std::vector<CrashLogHobEntry> Entries(const platform::HobReport& hob) {
  std::vector<CrashLogHobEntry> entries(hob.data.size() / sizeof(CrashLogHobEntry));
  std::memcpy(entries.data(), hob.data.data(), entries.size() * sizeof(CrashLogHobEntry));
  return entries;
}

TEST(CrashLogBoot, SetupAskingForTheCaptureGivesTheDefaultLogsOneRegion) {
  const BootReport report = BootWith({"Setup[0x6FA]=1"});
  const platform::HobReport* hob = CrashLogHob(report);
  ASSERT_NE(hob, nullptr);
  const auto entries = Entries(*hob);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Size, 3072u);
  EXPECT_EQ(entries[0].Address % 0x1000, 0u);
  EXPECT_EQ(report.postCodes, (std::vector<uint32_t>{0x9600, 0x967F}));
  EXPECT_TRUE(report.guestErrors.empty());
}

TEST(CrashLogBoot, OtherSetupValuesCaptureNothing) {
  // The value 2 shows that a nonzero byte is not enough to ask for the capture.
  for (const char* value : {"Setup[0x6FA]=0", "Setup[0x6FA]=2"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(CrashLogHob(BootWith({value})), nullptr);
  }
}

TEST(CrashLogBoot, APmcThatFailsCostsOnlyTheLog) {
  for (const char* fault : {"pmc:fault=busy", "pmc:fault=error", "pmc:latency-us=1500000"}) {
    SCOPED_TRACE(fault);
    // Setup still asks for the capture here, so a missing HOB comes from the PMC setting and not
    // from a capture that was never requested.
    const BootReport report = BootWith({"Setup[0x6FA]=1", fault});
    EXPECT_EQ(CrashLogHob(report), nullptr);
    EXPECT_EQ(report.postCodes, (std::vector<uint32_t>{0x9600, 0x967F}));
    ASSERT_TRUE(report.entryStatus.has_value());
    EXPECT_EQ(*report.entryStatus, EFI_SUCCESS);
  }
}

TEST(CrashLogBoot, ABoardsRegionTableIsCapturedInRegionOrder) {
  const BootReport report =
      BootWith({"Setup[0x6FA]=1", "Setup[0x848]=1", "pmc:discovery=0x00400000000000A5", "crashlog-region:0=0x1000+64:7",
                "crashlog-region:1=0x2000+4:0", "crashlog-region:2=0x3000+2048:9"});
  const platform::HobReport* hob = CrashLogHob(report);
  ASSERT_NE(hob, nullptr);
  const auto entries = Entries(*hob);
  // Three regions are set but two are captured. Sizes come out at four bytes per unit: 64 gives
  // 256 and 2048 gives 8192, so region 1, whose 4 would give 16, is the one left out.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Size, 256u);
  EXPECT_EQ(entries[1].Size, 8192u);
}

}  // namespace
