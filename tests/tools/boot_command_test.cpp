#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/peisim/application.h"
#include "tools/peisim_run.h"

namespace {

TEST(BootCommand, JsonReportHasTheAgreedKeys) {
  const PeisimRun run = Peisim({"boot", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = nlohmann::json::parse(run.out);
  for (const char* key : {"postCodes", "debug", "status", "hobs", "ppis", "notifications", "pcdWrites", "msrWrites",
                          "hook", "timeUs", "stackBytes"})
    EXPECT_TRUE(report.contains(key)) << key;
  EXPECT_EQ(report["postCodes"], nlohmann::json::parse("[38400, 38527]"));
  EXPECT_EQ(report["status"]["entry"], "Success");
  EXPECT_EQ(report["hobs"][0]["guid"], "A564010A-1D90-4B1C-8D10-CBBAFFB25542");
  EXPECT_EQ(report["hobs"][0]["name"], "ModuleVolumeRecord");
  EXPECT_EQ(report["hook"]["status"], "Success");
  EXPECT_FALSE(report.contains("trace"));
}

TEST(BootCommand, SetsApplyInOrder) {
  const PeisimRun run = Peisim({"boot", "--format", "json", "--set", "pcd:205=1", "--set", "pcd:170=2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["hook"]["status"], "Unsupported");

  const PeisimRun overridden =
      Peisim({"boot", "--format", "json", "--set", "pcd:205=1", "--set", "pcd:170=2", "--set", "pcd:170=3"});
  EXPECT_EQ(nlohmann::json::parse(overridden.out)["hook"]["status"], "Success");
}

TEST(BootCommand, BadInputIsRefusedWithStatusTwoAndANamedCause) {
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"boot", "--set", "Nonsense[0]=1"}, "Nonsense"},
      {{"boot", "--set", "Setup[0x2E]=0x100"}, "Setup[0x2E]=0x100"},
      {{"boot", "--scenario", "/nonexistent/board.toml"}, "/nonexistent/board.toml"},
      {{"boot", "--format", "xml"}, "--format"},
      {{"boot", "--frobnicate"}, "--frobnicate"},
      {{"reboot"}, "reboot"},
      {{"boot", "--output", "/nonexistent/dir/report.txt"}, "/nonexistent/dir/report.txt"},
  };
  for (const auto& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

TEST(BootCommand, ScenarioFileAndOutputFile) {
  const auto dir = std::filesystem::temp_directory_path() / "peisim-boot-command-test";
  std::filesystem::create_directories(dir);
  const auto scenario = dir / "hook.toml";
  std::ofstream(scenario) << "set = [\"pcd:205=1\", \"pcd:170=2\"]\n";
  const auto output = dir / "report.json";

  const PeisimRun run = Peisim({"boot", "--scenario", scenario.string(), "--format", "json", "--output", output.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  std::ifstream written(output);
  EXPECT_EQ(nlohmann::json::parse(written)["hook"]["status"], "Unsupported");
  std::filesystem::remove_all(dir);
}

TEST(BootCommand, TextReportNamesStatusesAndHobs) {
  const PeisimRun run = Peisim({"boot"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ModuleVolumeRecord"), std::string::npos);
  EXPECT_NE(run.out.find("PolicyUpdateCallback"), std::string::npos);
  EXPECT_NE(run.out.find("POSTCODE=<00009600>"), std::string::npos);
}

}  // namespace
