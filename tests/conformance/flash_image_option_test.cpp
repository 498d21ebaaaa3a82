// peisim flash --image: the flash carries the given module image in place of the built-in module's
// file, as UEFIExtract (UEFITool's command line, which nobody here wrote) reads the flash back: a
// PEIM file byte for byte as given, a bare PE32 image in the same PEIM file that
// scripts/ffs_file.py writes around it for a firmware build.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/board/default_volumes.h"
#include "platform/text/guid_text.h"
#include "tools/peisim_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Both checksums of a firmware file made right again after an edit.
void FixChecksums(std::vector<uint8_t>& file) {
  file[16] = file[17] = 0;
  uint8_t sum = 0;
  for (size_t i = 0; i < 23; ++i) sum = static_cast<uint8_t>(sum + file[i]);
  file[16] = static_cast<uint8_t>(-sum);
  sum = 0;
  for (size_t i = 24; i < file.size(); ++i) sum = static_cast<uint8_t>(sum + file[i]);
  file[17] = static_cast<uint8_t>(-sum);
}

class FlashImageOption : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef PEISIM_MODULE_IMAGE_DIR
    efi = ReadAll(fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.efi");
    ffs = ReadAll(fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.ffs");
#endif
    if (efi.empty() || ffs.empty()) GTEST_SKIP() << "this build links no module image";
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The file of that name in the flash that peisim flash --image writes, as UEFIExtract takes it
  // out; empty when UEFIExtract finds no such file.
  std::vector<uint8_t> FileInFlash(const fs::path& image, const std::string& fileGuid) {
    const fs::path flash = dir / "flash.bin";
    const PeisimRun run = Peisim({"flash", "--image", image.string(), "--output", flash.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    fs::remove_all(dir / "file");
    Shell(fmt::format("cd '{}' && UEFIExtract flash.bin {} -o file -m file", dir.string(), fileGuid));
    return ReadAll(dir / "file" / "file.ffs");
  }

  fs::path dir = fs::temp_directory_path() / ("peisim-flash-image-" + std::to_string(::getpid()));
  std::vector<uint8_t> efi, ffs;
  const std::string moduleGuid = platform::GuidText(platform::DefaultModuleFileGuid);
};

TEST_F(FlashImageOption, APeimFileGoesIntoTheFlashAsGiven) {
  // The build's file under another name, so that it cannot be the built-in module's file.
  std::vector<uint8_t> renamed = ffs;
  renamed[0] ^= 0x5A;
  FixChecksums(renamed);
  const fs::path path = dir / "renamed.ffs";
  WriteAll(path, renamed);
  std::string guid = moduleGuid;
  guid.replace(0, 8, fmt::format("{:08X}", std::stoul(moduleGuid.substr(0, 8), nullptr, 16) ^ 0x5A));

  EXPECT_EQ(FileInFlash(path, guid), renamed);
  EXPECT_TRUE(FileInFlash(path, moduleGuid).empty()) << "the built-in module's file is gone";
}

TEST_F(FlashImageOption, ABarePe32ImageGoesIntoThePeimFileThatTheFirmwareBuildScriptWrites) {
  // Another image: the build's with another time stamp in its file header.
  std::vector<uint8_t> other = efi;
  const size_t fileHeader = other[0x3C] + 4u;
  other[fileHeader + 4] ^= 0x01;
  const fs::path image = dir / "other.efi";
  const fs::path wrapped = dir / "other.ffs";
  WriteAll(image, other);
  // The tests run at the top of the tree.
  ASSERT_EQ(Shell(fmt::format("python3 scripts/ffs_file.py '{}' '{}'", image.string(), wrapped.string())), 0);
  const std::vector<uint8_t> expected = ReadAll(wrapped);
  ASSERT_NE(expected, ffs);
  EXPECT_EQ(FileInFlash(image, moduleGuid), expected);
}

TEST_F(FlashImageOption, APeimFileTheVolumeWouldWriteOtherwiseIsRefused) {
  const fs::path output = dir / "flash.bin";
  struct Case {
    const char* name;
    size_t byte;
    uint8_t value;
    const char* says;
  };
  for (const Case& c : {Case{"fixed-checksum.ffs", 19, 0x00, "its attributes 0x00 are not the 0x40"},
                        Case{"aligned.ffs", 19, 0x48, "its attributes 0x48 are not the 0x40"},
                        Case{"for-update.ffs", 23, 0xF0, "its state 0xf0 is not the 0xf8"}}) {
    std::vector<uint8_t> file = ffs;
    file[c.byte] = c.value;
    FixChecksums(file);
    if (c.value == 0x00) file[17] = 0xAA;  // a file without a data checksum holds this instead
    const fs::path path = dir / c.name;
    WriteAll(path, file);
    const PeisimRun run = Peisim({"flash", "--image", path.string(), "--output", output.string()});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_NE(run.err.find("--image: " + path.string() + ": " + c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
  }
}

}  // namespace
