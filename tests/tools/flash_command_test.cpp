// peisim flash: the board's 16 MiB flash image, every volume at its flash address, erased bytes
// elsewhere; written whole or not at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/board/default_board.h"
#include "platform/board/default_volumes.h"
#include "platform/board/microcode_volume.h"
#include "platform/firmware/flash_volumes.h"
#include "tools/peisim_run.h"

namespace {

namespace fs = std::filesystem;

// Reads a file byte for byte in binary mode. A file that cannot be opened gives an empty vector,
// which the callers' size checks then catch.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds a scratch directory for one test and removes it with its contents when the test returns,
// also after a failed ASSERT. Tests declare it first, so it outlives their other locals.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("peisim-flash-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// Checks the image region by region against volumes built in this process from the same default
// board, so no stored reference image is needed.
TEST(FlashCommand, WritesTheWindowWithTheModuleVolumeAtItsAddress) {
  const TempDir dir;
  const fs::path output = dir.path / "flash.bin";
  const PeisimRun run = Peisim({"flash", "--output", output.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  const std::vector<uint8_t> image = ReadAll(output);
  // ASSERT, because the checks below index into the image by offset and would run past the end of
  // a shorter one.
  ASSERT_EQ(image.size(), 0x1000000u);

  const platform::FlashVolumes flash = platform::FlashVolumes::Build(platform::DefaultBoard().volumes);
  const auto volume = flash.Images()[0].Bytes();
  // The image's first byte stands for address 0xFF000000, so an offset is the flash address less
  // that base. The microcode volume at 0xFFCD0000 thus starts at 0xCD0000.
  const size_t at = platform::DefaultVolumeFlashAddress - 0xFF000000u;
  EXPECT_TRUE(std::equal(volume.begin(), volume.end(), image.begin() + at));
  // A firmware volume header carries its signature at offset 0x28.
  EXPECT_EQ(std::string(image.begin() + at + 0x28, image.begin() + at + 0x2C), "_FVH");
  EXPECT_TRUE(std::all_of(image.begin() + at + volume.size(), image.end(), [](uint8_t b) { return b == 0xFF; }));
  // Below it the microcode volume at 0xFFCD0000, erased flash everywhere else.
  const size_t microcode = 0xFFCD0000u - 0xFF000000u;
  EXPECT_EQ(std::string(image.begin() + microcode + 0x28, image.begin() + microcode + 0x2C), "_FVH");
  EXPECT_TRUE(std::all_of(image.begin(), image.begin() + microcode, [](uint8_t b) { return b == 0xFF; }));
  const size_t microcodeEnd = microcode + platform::MicrocodeVolumeSize;
  // The gap between the two volumes. With the checks before it, this covers the whole image except
  // the microcode volume's own bytes, of which only the signature is compared.
  EXPECT_TRUE(std::all_of(image.begin() + microcodeEnd, image.begin() + at, [](uint8_t b) { return b == 0xFF; }));
}

TEST(FlashCommand, AnExistingFileIsReplacedWhole) {
  const TempDir dir;
  const fs::path output = dir.path / "flash.bin";
  const fs::path fresh = dir.path / "fresh.bin";
  // 0x1800000 bytes are 24 MiB, 8 MiB more than an image, so overwriting in place without
  // truncation would leave a tail of x.
  std::ofstream(output, std::ios::binary) << std::string(0x1800000, 'x');
  ASSERT_EQ(Peisim({"flash", "--output", output.string()}).status, 0);
  ASSERT_EQ(Peisim({"flash", "--output", fresh.string()}).status, 0);
  const std::vector<uint8_t> image = ReadAll(output);
  EXPECT_EQ(image.size(), 0x1000000u) << "nothing of the longer old file is left behind";
  // The second file was written where none existed, so equality shows that the old content had no
  // influence.
  EXPECT_TRUE(image == ReadAll(fresh));
}

TEST(FlashCommand, BadInputIsRefusedWithStatusTwoAndLeavesNoFile) {
  const TempDir dir;
  const fs::path output = dir.path / "flash.bin";
  const fs::path scenario = dir.path / "bad.toml";
  // Serves two cases: as a scenario it sets an unknown name, and as a module image it is not a
  // PE32 file.
  std::ofstream(scenario) << "set = [\"Nonsense[0]=1\"]\n";
  // Each case pairs a command line with a piece of text the error must contain, so that the user
  // can tell which argument was refused.
  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } cases[] = {
      {{"flash"}, "--output"},
      {{"flash", "--output", ""}, "--output: an empty file name names no file"},
      {{"flash", "--output", (dir.path / "a").string(), "--output", output.string()}, "--output"},
      {{"flash", "--output", output.string(), "--set", "Nonsense[0]=1"}, "Nonsense"},
      {{"flash", "--output", output.string(), "--scenario", "/nonexistent/board.toml"}, "/nonexistent/board.toml"},
      {{"flash", "--output", output.string(), "--scenario", scenario.string()}, "bad.toml"},
      {{"flash", "--output", output.string(), "--format", "json"}, "--format"},
      {{"flash", "--output", output.string(), "stray"}, "stray"},
      {{"flash", "--output", output.string(), "--image", "/nonexistent/module.efi"},
       "--image: module image '/nonexistent/module.efi'"},
      {{"flash", "--output", output.string(), "--image", scenario.string()},
       "--image: " + scenario.string() + ": neither a PE32 image"},
      {{"flash", "--output", output.string(), "--image", ""}, "--image: an empty file name names no file"},
  };
  for (const auto& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
    // The cases share one output path, so a file left by one would also fail those after it.
    EXPECT_FALSE(fs::exists(output)) << testing::PrintToString(c.arguments);
  }
  // The parent directory does not exist, and the command must report that rather than create it.
  const PeisimRun unwritable = Peisim({"flash", "--output", (dir.path / "missing" / "flash.bin").string()});
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.err.find("missing/flash.bin"), std::string::npos) << unwritable.err;
  // Counts what is left in the directory. This also catches what the checks in the loop cannot
  // see, such as the file "a" from the repeated --output or a leftover temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1) << "only the scenario";
}

}  // namespace
