// Every scenario shipped in scenarios/ boots to the end of PEI: a scenario shows a path only while
// its board still reaches the module's entry, policy update and end-of-PEI callbacks, and a change
// of a form or a stand-in that broke one would otherwise surface only in the coverage and
// sanitizer runs that boot them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/board/scenario_loader.h"
#include "tests/integration/boot_test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceTree = fs::path(__FILE__).parent_path().parent_path().parent_path();

TEST(ShippedScenarios, EachBootsThroughEntryPolicyUpdateAndEndOfPei) {
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  size_t booted = 0;
  for (const auto& entry : fs::directory_iterator(SourceTree / "scenarios")) {
    if (entry.path().extension() != ".toml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    platform::BoardDescription board = platform::DefaultBoard();
    platform::ApplyScenarioFile(board, entry.path().string());
    const platform::BootReport report = platform::Boot(board, module, platform::BootOptions{});
    EXPECT_TRUE(report.bootErrors.empty()) << report.bootErrors.front();
    EXPECT_NE(std::find(report.postCodes.begin(), report.postCodes.end(), 0x967Fu), report.postCodes.end())
        << "the entry did not finish";
    EXPECT_EQ(CallbackStatus(report, "PolicyUpdateCallback"), "Success");
    EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success");
    ++booted;
  }
  EXPECT_GT(booted, 0u);
}

}  // namespace
