// The image a firmware build made and the module compiled into peisim hold each other to one
// behaviour: booted on the same board, the image's report is the host build's, in JSON and in
// text, for the default board, every shipped scenario and a sample of the Setup changes a sweep
// boots. Two figures are left out, and only they: the image's own header entry (what ran, where)
// and the deepest stack use, which is of the image's frames, compiled apart from this program.
// The image clang made is held to the same boots; where its functions lie in its image is its own,
// so its reports are compared as two builds' are, by the functions' names (peisim diff).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/board/default_board.h"
#include "platform/board/scenario_loader.h"
#include "platform/boot/boot_preparation.h"
#include "platform/boot/boot_runner.h"
#include "platform/image/loaded_module_image.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tools/peisim/module_image_option.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceTree = fs::path(__FILE__).parent_path().parent_path().parent_path();

struct BuiltImage {
  const char* name;
  const char* folder;
  const char* file;
  bool linkedByThisBuild;  // the image the default board carries, whose function offsets the host build names
};

// What the boots compare: the image's report with its two figures of its own taken from the host's.
void ExpectSameReports(const platform::BootReport& host, platform::BootReport image, const BuiltImage& built) {
  image.stackBytes = host.stackBytes;
  image.inputs.image.reset();
  if (built.linkedByThisBuild) {
    // The printed bytes, not parsed trees: a traced report's tree is hundreds of thousands of nodes.
    const std::string imageJson = platform::ReportToJsonText(image), hostJson = platform::ReportToJsonText(host);
    EXPECT_TRUE(imageJson == hostJson) << "the JSON reports differ";
    const std::string imageText = platform::ReportToText(image), hostText = platform::ReportToText(host);
    EXPECT_TRUE(imageText == hostText) << "the text reports differ";
  } else {
    EXPECT_TRUE(platform::DiffReports(host, image).Empty()) << platform::ReportDiffToText(platform::DiffReports(host, image));
    // The comparison leaves the access log out; the two compilers' code must still make the same
    // accesses in the same order (an order of reads a compiler may choose is a fault of the source).
    EXPECT_TRUE(image.trace == host.trace) << "the access logs differ";
  }
}

class ImageAgainstHostBuild : public testing::TestWithParam<BuiltImage> {
 protected:
  ImageAgainstHostBuild() : host_(""), image_((fs::path(GetParam().folder) / GetParam().file).string()) {}

  void Compare(const platform::BoardDescription& board, const platform::BootOptions& options = {}) {
    ExpectSameReports(platform::Boot(board, host_.Module(), options), platform::Boot(board, image_.Module(), options), GetParam());
  }

  peisim::BootedModule host_;
  peisim::BootedModule image_;
};

TEST_P(ImageAgainstHostBuild, DefaultBoardAndEveryScenarioTraced) {
  platform::BootOptions options;
  options.trace = true;
  Compare(platform::DefaultBoard(), options);
  size_t scenarios = 0;
  for (const auto& entry : fs::directory_iterator(SourceTree / "scenarios")) {
    if (entry.path().extension() != ".toml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    platform::BoardDescription board = platform::DefaultBoard();
    platform::ApplyScenarioFile(board, entry.path().string());
    Compare(board, options);
    ++scenarios;
  }
  EXPECT_GT(scenarios, 0u);
}

// Bytes spread over the whole of Setup, each set as a sweep sets it by default (1 for a byte that
// is 0, 0 for any other), on the board a sweep prepares once.
TEST_P(ImageAgainstHostBuild, SweepBootsOfSetupChanges) {
  platform::BoardDescription board = platform::DefaultBoard();
  size_t setup = 0;
  while (board.variables[setup].name != "Setup") ++setup;
  const size_t size = board.variables[setup].bytes.size();
  constexpr size_t Sample = 200;
  ASSERT_GE(size, Sample);
  const platform::BootPreparation preparation(board);
  platform::BootOptions options;
  options.preparation = &preparation;
  for (size_t i = 0; i < Sample; ++i) {
    const size_t offset = i * size / Sample;
    uint8_t& byte = board.variables[setup].bytes[offset];
    const uint8_t own = byte;
    byte = own == 0 ? 1 : 0;
    SCOPED_TRACE(testing::Message() << "Setup[0x" << std::hex << offset << "]");
    Compare(board, options);
    byte = own;
  }
}

INSTANTIATE_TEST_SUITE_P(BuiltImages, ImageAgainstHostBuild,
                         testing::Values(BuiltImage{"GccPe32", PEISIM_MODULE_IMAGE_DIR, "module.efi", true},
                                         BuiltImage{"GccFirmwareFile", PEISIM_MODULE_IMAGE_DIR, "module.ffs", true},
                                         BuiltImage{"ClangPe32", PEISIM_MODULE_IMAGE_CLANG_DIR, "module.efi", false},
                                         BuiltImage{"ClangFirmwareFile", PEISIM_MODULE_IMAGE_CLANG_DIR, "module.ffs", false}),
                         [](const testing::TestParamInfo<BuiltImage>& info) { return std::string(info.param.name); });

}  // namespace
