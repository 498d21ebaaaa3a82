// The module's PE32 image and its firmware file, opened by tools nobody here wrote: binutils'
// objdump reads the image's headers and base relocations, UEFIExtract (UEFITool's command line)
// parses the flash that `peisim flash` writes and must list the module as a PEI module with its
// PE32 image, dependency and name, and hand back the same file bytes that scripts/ffs_file.py
// writes for a firmware build. The image clang builds from the same sources (build/module-image-clang)
// is read alike, and each image's function table agrees with the image.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/board/default_volumes.h"
#include "platform/board/module_image.h"
#include "platform/board/module_image_symbols.h"
#include "platform/text/guid_text.h"
#include "tools/peisim_run.h"

namespace {

namespace fs = std::filesystem;

// The tool's error output is merged into the returned text, so a failing assertion that prints the
// text shows it. The exit status is dropped and a pipe that cannot be opened gives an empty
// string, so callers judge a run by its text or by the files it leaves.
std::string Shell(const std::string& command) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  return text;
}

// A file that cannot be opened gives an empty vector, not an error, so a test that needs the file
// has to check for emptiness itself.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  return {bytes.begin(), bytes.end()};
}

// The process id in the name keeps test programs running at the same time apart. The directory
// goes with all its contents when the fixture is destroyed.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("peisim-image-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

class ModuleImageConformance : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running.
  void SetUp() override {
    if (!platform::ModuleImageIsLinked()) GTEST_SKIP() << "this build carries the stand-in image";
  }
  TempDir dir;
  // Goes into both the report's regular expression and UEFIExtract's command line, so its spelling
  // must match the one in the report, including the case of the hex digits.
  const std::string fileGuid = platform::GuidText(platform::DefaultModuleFileGuid);

  // EXPECT is used because ASSERT cannot return from a function with a result. The path therefore
  // comes back even after a failed run.
  fs::path WriteFlash() {
    const fs::path flash = dir.path / "flash.bin";
    const PeisimRun run = Peisim({"flash", "--output", flash.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return flash;
  }
};

// What objdump reads of the PE32 image at `image`.
void ExpectObjdumpReadsAnIa32Pe32BootServiceDriverWithRelocations(const fs::path& image) {
  SCOPED_TRACE(image.string());
  const std::string headers = Shell(fmt::format("objdump -p '{}'", image.string()));
  EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << headers.substr(0, 400);
  EXPECT_TRUE(std::regex_search(headers, std::regex(R"(Magic\s+010b\s+\(PE32\))")));
  EXPECT_TRUE(std::regex_search(headers, std::regex(R"(Subsystem\s+0000000b\s+\(EFI boot service driver\))")));
  EXPECT_TRUE(std::regex_search(headers, std::regex(R"(Entry 5 [0-9a-f]{8} [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation Directory)")))
      << "a non-empty base relocation table";
  // Every fixup is a 32-bit absolute address: the only kind an IA-32 image needs.
  const std::regex fixup(R"(reloc\s+\d+ offset\s+[0-9a-f]+ \[[ 0-9a-f]+\] (\w+))");
  size_t count = 0;
  for (auto it = std::sregex_iterator(headers.begin(), headers.end(), fixup); it != std::sregex_iterator(); ++it) {
    const std::string kind = (*it)[1];
    EXPECT_TRUE(kind == "HIGHLOW" || kind == "ABSOLUTE") << kind;
    count += kind == "HIGHLOW";
  }
  EXPECT_GT(count, 100u);
  const std::string sections = Shell(fmt::format("objdump -h '{}'", image.string()));
  EXPECT_TRUE(std::regex_search(sections, std::regex(R"(\.text[^\n]*\n[^\n]*READONLY, CODE)"))) << sections;
  EXPECT_EQ(sections.find(".data"), std::string::npos) << "no writable data section";
  EXPECT_EQ(sections.find(".bss"), std::string::npos) << "no zero-filled data section";
}

TEST_F(ModuleImageConformance, ObjdumpReadsAnIa32Pe32BootServiceDriverWithRelocations) {
  const fs::path image = dir.path / "module.efi";
  const std::span<const uint8_t> bytes = platform::ModuleImage();
  std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ExpectObjdumpReadsAnIa32Pe32BootServiceDriverWithRelocations(image);
#ifdef PEISIM_MODULE_IMAGE_CLANG_DIR
  ExpectObjdumpReadsAnIa32Pe32BootServiceDriverWithRelocations(fs::path(PEISIM_MODULE_IMAGE_CLANG_DIR) / "module.efi");
#endif
}

TEST_F(ModuleImageConformance, UefiExtractListsThePeimWithItsPe32ImageInTheFlash) {
  const fs::path flash = WriteFlash();
  Shell(fmt::format("cd '{}' && UEFIExtract flash.bin report", dir.path.string()));
  const std::string report = ReadText(dir.path / "flash.bin.report.txt");
  ASSERT_FALSE(report.empty()) << "UEFIExtract wrote no report";
  const std::regex file(R"(File\s+\|\s+PEI module\s+\|\s+([0-9A-F]{8})\s+\|\s+([0-9A-F]{8})\s+\|[^|]*\|\s+-- )" + fileGuid +
                        R"( \| )" + platform::DefaultModuleFileName);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(report, match, file)) << report;
  EXPECT_EQ(std::stoul(match[1], nullptr, 16), platform::DefaultVolumeFlashAddress - 0xFF000000u + 0x48)
      << "the first file of the module volume";
  const std::string after = match.suffix();
  const std::regex sections(R"(^\s*Section\s+\|\s+PE32 image\s+\|[^\n]*\n\s*Section\s+\|\s+PEI dependency\s+\|[^\n]*\n\s*)"
                            R"(Section\s+\|\s+UI\s+\|)");
  EXPECT_TRUE(std::regex_search(after, sections, std::regex_constants::match_continuous)) << after.substr(0, 600);

  // The section's own reading of the image inside the flash.
  Shell(fmt::format("cd '{}' && UEFIExtract flash.bin {} -o info -m info -t 10", dir.path.string(), fileGuid));
  const std::string info = ReadText(dir.path / "info" / "info.txt");
  EXPECT_NE(info.find("Subtype: PE32 image"), std::string::npos) << info;
  EXPECT_NE(info.find("Machine type: x86"), std::string::npos) << info;
  EXPECT_NE(info.find("Optional header signature: 010Bh"), std::string::npos) << info;
  EXPECT_NE(info.find("Subsystem: 000Bh"), std::string::npos) << info;
}

#ifdef PEISIM_MODULE_IMAGE_DIR
TEST_F(ModuleImageConformance, TheFirmwareFileOfTheBuildIsTheFileInTheFlash) {
  const fs::path flash = WriteFlash();
  Shell(fmt::format("cd '{}' && UEFIExtract flash.bin {} -o file -m file", dir.path.string(), fileGuid));
  const std::vector<uint8_t> extracted = ReadAll(dir.path / "file" / "file.ffs");
  const std::vector<uint8_t> built = ReadAll(fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.ffs");
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(extracted, built) << "scripts/ffs_file.py and the board's volume disagree about the module's file";
  const std::vector<uint8_t> image = ReadAll(fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.efi");
  const std::span<const uint8_t> carried = platform::ModuleImage();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), carried.begin(), carried.end())) << "the volume carries the built image";
}

// The function table beside an image (module.functions): "0x%08X name" rows after a comment line.
std::map<std::string, uint32_t> FunctionTable(const fs::path& table) {
  std::map<std::string, uint32_t> rows;
  std::ifstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    EXPECT_EQ(space, 10u) << line;
    if (space == std::string::npos) continue;
    rows[line.substr(space + 1)] = static_cast<uint32_t>(std::stoul(line.substr(0, space), nullptr, 16));
  }
  return rows;
}

// AddressOfEntryPoint of the PE32 optional header: 16 bytes into it, after the signature and the
// 20-byte file header at e_lfanew.
uint32_t EntryPointOf(const std::vector<uint8_t>& image) {
  const auto word = [&](size_t at) {
    return at + 4 > image.size() ? 0u
                                 : uint32_t{image[at]} | uint32_t{image[at + 1]} << 8 | uint32_t{image[at + 2]} << 16 |
                                       uint32_t{image[at + 3]} << 24;
  };
  return word(word(0x3C) + 4 + 20 + 16);
}

// Each image's table names its functions by their offsets in that image: the entry point where
// the image's header puts it, and for the image the board carries, every row as the reports name
// code by it.
TEST_F(ModuleImageConformance, TheFunctionTableBesideEachImageGivesItsOffsets) {
  std::vector<fs::path> images = {PEISIM_MODULE_IMAGE_DIR};
#ifdef PEISIM_MODULE_IMAGE_CLANG_DIR
  images.emplace_back(PEISIM_MODULE_IMAGE_CLANG_DIR);
#endif
  for (const fs::path& image : images) {
    SCOPED_TRACE(image.string());
    const std::map<std::string, uint32_t> table = FunctionTable(image / "module.functions");
    ASSERT_TRUE(table.contains("ModuleEntry"));
    EXPECT_EQ(table.at("ModuleEntry"), EntryPointOf(ReadAll(image / "module.efi")));
    EXPECT_TRUE(table.contains("EcCommandService")) << "a function the reports name";
    // A function of an anonymous namespace keeps its name, rather than all of them one empty row.
    EXPECT_FALSE(table.contains(""));
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const auto& row) {
      return row.first.starts_with("(anonymous namespace)::");
    }));
    if (image != fs::path(PEISIM_MODULE_IMAGE_DIR)) continue;
    for (const auto& [name, offset] : table)
      EXPECT_EQ(platform::ModuleImageFunctionOffset(name).value_or(0xFFFFFFFFu), offset) << name;
  }
}
#endif

}  // namespace
