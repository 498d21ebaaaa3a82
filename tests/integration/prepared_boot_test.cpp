// Boots that share a preparation of their board: a sweep's boots. Each must report what a boot of
// its own would, whatever the boots before it did.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/board/scenario_loader.h"
#include "platform/report/json/report_json.h"
#include "tests/integration/boot_test_support.h"

namespace {

std::string Json(const platform::BootReport& report) { return platform::ReportToJson(report).dump(1); }

platform::BoardDescription Board(const std::string& scenario, const std::vector<std::string>& sets) {
  platform::BoardDescription board = platform::DefaultBoard();
  if (!scenario.empty()) platform::ApplyScenarioFile(board, scenario);
  for (const auto& change : sets) platform::ApplySetOption(board, change);
  return board;
}

TEST(PreparedBoot, ReportsWhatAnUnpreparedBootReports) {
  struct Case {
    const char* scenario;
    std::vector<std::string> sets;
  };
  // Boards whose volumes differ from the default's (no logo file, a truncated PCI data file, a logo
  // section that fails to decode or has the large header), other
  // stand-ins (modules, a microcode provider), and a Setup change that leaves the volumes unread
  // (policy level 0).
  const Case cases[] = {
      {"", {}},
      {"", {"Setup[0x2E]=0"}},
      {"", {"logo=none"}},
      {"scenarios/board-modules.toml", {}},
      {"scenarios/microcode-provider.toml", {}},
      {"scenarios/pci-data-truncated.toml", {}},
      {"scenarios/corrupt-logo-section.toml", {}},
      {"", {"file-lzma:logo=large"}},
      {"scenarios/crash-log-recovery.toml", {"Setup[0x2E]=2"}},
  };
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  for (const Case& c : cases) {
    const platform::BoardDescription board = Board(c.scenario, c.sets);
    platform::BootOptions plain;
    plain.trace = true;
    const std::string alone = Json(platform::Boot(board, module, plain));

    const platform::BootPreparation preparation(board);
    ASSERT_TRUE(preparation.Fits(board)) << c.scenario;
    platform::BootOptions prepared = plain;
    prepared.preparation = &preparation;
    EXPECT_EQ(Json(platform::Boot(board, module, prepared)), alone) << c.scenario;
    EXPECT_EQ(Json(platform::Boot(board, module, prepared)), alone) << c.scenario << ", booted again";
    // The preparation holds no board memory of its own, so a boot without it keeps its addresses.
    EXPECT_EQ(Json(platform::Boot(board, module, plain)), alone) << c.scenario << ", beside the preparation";
  }
}

TEST(PreparedBoot, FitsOnlyTheVolumesItWasMadeFrom) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const platform::BootPreparation preparation(board);
  platform::BootOptions options;
  options.preparation = &preparation;

  // What a sweep changes: variables, and anything else but volumes and microcode.
  EXPECT_TRUE(preparation.Fits(Board("", {"Setup[0x2E]=0", "pcd:205=1"})));
  struct Case {
    const char* what;
    platform::BoardDescription board;
  };
  platform::BoardDescription otherByte = board;
  otherByte.volumes[0].files[1].sections[0].bytes[0] ^= 1;
  platform::BoardDescription otherSize = board;
  otherSize.volumes[0].size += 0x1000;
  platform::BoardDescription noMicrocode = board;
  noMicrocode.microcodeVolume = false;
  const Case cases[] = {
      {"a byte of a file", otherByte},
      {"a volume's size", otherSize},
      {"no microcode volume", noMicrocode},
      {"another scenario's volumes", Board("scenarios/pci-data-truncated.toml", {})},
      {"no logo file", Board("", {"logo=none"})},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(preparation.Fits(c.board)) << c.what;
    EXPECT_THROW(platform::Boot(c.board, peisim::LinkedModuleImage(), options), std::invalid_argument) << c.what;
  }
}

}  // namespace
