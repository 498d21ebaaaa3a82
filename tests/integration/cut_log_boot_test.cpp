// Boots whose busy-waits fill the access log long before the end of PEI: the report still states
// the MSR writes, the cache map and the subsystem IDs the end of PEI made, and warns that the log
// was cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/integration/boot_test_support.h"

namespace {

bool WroteMsr(const platform::BootReport& report, uint32_t index) {
  return std::any_of(report.msrWrites.begin(), report.msrWrites.end(),
                     [index](const platform::MsrWriteReport& write) { return write.index == index; });
}

TEST(CutLogBoot, TheEndOfPeiIsReportedInFullWithAWarning) {
  const platform::BootReport full = BootWith({});
  ASSERT_TRUE(full.warnings.empty());
  ASSERT_FALSE(full.cacheMap.empty());
  ASSERT_FALSE(full.subsystemIds.empty());
  const std::vector<std::string> cases[] = {
      {"Setup[0x6FA]=1", "pmc:latency-us=400000"},  // every IPC command waits 0.4 s on the PM timer
      {"Setup[0x6FA]=1", "pmc:fault=busy"},         // the mailbox never comes free
      {"ec-fault=input-never-drains", "ec-calls=cmd:0x90,data:0x01,cmd:0x90,data:0x02,cmd:0x90"},
  };
  for (const auto& sets : cases) {
    for (const bool trace : {false, true}) {
      const platform::BootReport report = BootWith(sets, trace);
      const std::string what = sets.front() + " " + sets.back() + (trace ? " traced" : "");
      ASSERT_EQ(report.warnings.size(), 1u) << what;
      EXPECT_EQ(report.warnings[0].kind, "access-log-full") << what;
      EXPECT_EQ(report.warnings[0].capacity, platform::BootOptions{}.traceCapacity) << what;
      EXPECT_GT(report.warnings[0].cut, 0u) << what;
      EXPECT_TRUE(WroteMsr(report, 0x2FF)) << what;  // IA32_MTRR_DEF_TYPE, written at the end of PEI
      EXPECT_EQ(report.cacheMap, full.cacheMap) << what;
      EXPECT_EQ(report.subsystemIds, full.subsystemIds) << what;
    }
  }
}

}  // namespace
