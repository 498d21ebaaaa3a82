// A boot that prints no trace keeps only the access records its report is made from; the report
// must be the traced boot's in everything but the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/board/scenario_loader.h"
#include "platform/report/json/report_json.h"
#include "tests/integration/boot_test_support.h"

namespace {

TEST(UntracedBoot, ReportsWhatATracedBootReportsButTheTrace) {
  struct Case {
    const char* scenario;
    std::vector<std::string> sets;
  };
  // The readers of the log: MSR writes and the cache map they make (every boot), subsystem IDs
  // written through the ECAM window, and a log too short for the whole boot, whose cut must fall
  // on the same record.
  const Case cases[] = {
      {"", {}},
      {"scenarios/subsystem-ids.toml", {}},
      {"scenarios/crash-log-recovery.toml", {}},
  };
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  for (const size_t capacity : {size_t{200000}, size_t{900}}) {
    for (const Case& c : cases) {
      platform::BoardDescription board = platform::DefaultBoard();
      if (*c.scenario != '\0') platform::ApplyScenarioFile(board, c.scenario);
      for (const auto& change : c.sets) platform::ApplySetOption(board, change);
      platform::BootOptions traced;
      traced.trace = true;
      traced.traceCapacity = capacity;
      platform::BootReport withTrace = platform::Boot(board, module, traced);
      ASSERT_TRUE(withTrace.trace);
      withTrace.trace.reset();
      platform::BootOptions untraced = traced;
      untraced.trace = false;
      EXPECT_EQ(platform::ReportToJson(platform::Boot(board, module, untraced)).dump(1),
                platform::ReportToJson(withTrace).dump(1))
          << c.scenario << ", capacity " << capacity;
    }
  }
}

}  // namespace
