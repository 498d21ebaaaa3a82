// The board's flash image against UEFIExtract (uefitool-cli), a UEFI image parser nobody here
// wrote: it must find the volumes, files and sections the project's own reader finds, decompress
// the LZMA sections to the bytes the board put in, and report no checksum or format problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/lzma_payload.h"
#include "platform/board/microcode_volume.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/file_sections.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/flash_volumes.h"
#include "platform/pei/ppi_database.h"
#include "platform/text/guid_text.h"
#include "tools/peisim_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One row of UEFIExtract's report: Type | Subtype | Base | Size | CRC32 | Name, the name indented
// with one '-' per level of the tree.
struct Row {
  std::string type;
  std::string subtype;
  std::optional<uint32_t> base;  // none for what UEFIExtract decompressed (N/A)
  uint32_t size = 0;
  int depth = 0;
  std::string name;
};

std::vector<Row> ParseReport(const fs::path& path) {
  std::vector<Row> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // the column titles
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream cellsOf(line);
    for (std::string cell; std::getline(cellsOf, cell, '|');) cells.push_back(cell);
    // A sixth cell holds the name; a file with a user-interface section has its text in a seventh.
    if (cells.size() < 6) continue;
    const std::string base = Trim(cells[2]);
    Row row{Trim(cells[0]), Trim(cells[1]), std::nullopt,
            static_cast<uint32_t>(std::stoul(Trim(cells[3]), nullptr, 16)), 0, Trim(cells[5])};
    if (base != "N/A") row.base = static_cast<uint32_t>(std::stoul(base, nullptr, 16));
    while (row.depth < static_cast<int>(row.name.size()) && row.name[row.depth] == '-') ++row.depth;
    row.name = Trim(row.name.substr(row.depth));
    rows.push_back(row);
  }
  return rows;
}

struct Extracted {
  std::vector<Row> rows;
  std::string messages;  // what UEFIExtract printed while parsing
  fs::path dump;         // the leaf items it wrote out
};

class FlashUefiExtractTest : public ::testing::Test {
 protected:
  FlashUefiExtractTest()
      : dir(fs::temp_directory_path() / ("peisim-uefiextract-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(dir);
  }
  ~FlashUefiExtractTest() override { fs::remove_all(dir); }

  Extracted Extract(const fs::path& image) {
    const fs::path messages = dir / "messages.txt";
    const std::string command = "cd '" + dir.string() + "' && UEFIExtract '" + image.string() + "' > '" +
                                messages.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(messages);
    return {ParseReport(fs::path(image.string() + ".report.txt")),
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            fs::path(image.string() + ".dump")};
  }

  fs::path dir;
};

// What the project's own reader finds in the image: volumes (FirmwareVolumeReader at each
// volume's flash offset), their valid files, and the sections of each file in either header form.
struct OwnRow {
  std::string type;
  std::string subtype;
  uint32_t base;
  uint32_t size;
  std::string name;
};

const char* FileTypeName(uint8_t type) {
  switch (type) {
    case EFI_FV_FILETYPE_RAW: return "Raw";
    case EFI_FV_FILETYPE_FREEFORM: return "Freeform";
    case EFI_FV_FILETYPE_PEIM: return "PEI module";
    default: return "?";
  }
}

const char* SectionTypeName(uint8_t type) {
  switch (type) {
    case EFI_SECTION_RAW: return "Raw";
    case EFI_SECTION_GUID_DEFINED: return "GUID defined";
    case EFI_SECTION_PE32: return "PE32 image";
    case EFI_SECTION_PEI_DEPEX: return "PEI dependency";
    case EFI_SECTION_USER_INTERFACE: return "UI";
    default: return "?";
  }
}

std::vector<OwnRow> OwnListing(const std::vector<uint8_t>& image, const platform::FlashVolumes& flash) {
  std::vector<OwnRow> rows;
  std::vector<platform::FlashContent> contents = flash.Contents();
  std::sort(contents.begin(), contents.end(), [](const auto& a, const auto& b) { return a.address < b.address; });
  for (const platform::FlashContent& content : contents) {
    const uint32_t offset = content.address - platform::FlashWindowBase;
    const auto reader = platform::FirmwareVolumeReader::Open(std::span(image).subspan(offset));
    if (!reader) {
      ADD_FAILURE() << "no volume at " << std::hex << offset;
      continue;
    }
    const bool ffs3 = platform::SameGuid(reader->Header()->FileSystemGuid, EFI_FIRMWARE_FILE_SYSTEM3_GUID);
    rows.push_back({"Volume", ffs3 ? "FFSv3" : "FFSv2", offset, static_cast<uint32_t>(reader->Header()->FvLength),
                    platform::GuidText(reader->Header()->FileSystemGuid)});
    for (const platform::VolumeFile& file : reader->Files()) {
      const auto fileOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(file.header) - image.data());
      rows.push_back({"File", FileTypeName(file.header->Type), fileOffset, file.size, platform::GuidText(file.header->Name)});
      for (const platform::FileSection& section : platform::SectionsOf(file.data)) {
        std::string name = std::string(SectionTypeName(section.type)) + " section";
        if (const auto guided = platform::GuidedSectionOf(section, file.data)) name = platform::GuidText(guided->definition);
        rows.push_back({"Section", SectionTypeName(section.type), fileOffset + file.headerSize + section.offset,
                        section.size, name});
      }
    }
  }
  return rows;
}

// The rows the board's description makes in the flash itself: a volume, each file and each of its
// sections (what lies inside a compressed section is not in the flash).
size_t BoardRows(const std::vector<platform::BoardVolume>& volumes) {
  size_t rows = 0;
  for (const platform::BoardVolume& volume : volumes) {
    ++rows;
    for (const platform::BoardFile& file : volume.files) rows += 1 + file.sections.size();
  }
  return rows;
}

// UEFIExtract's volumes, files and the sections it found in flash, in image order; decompressed
// sections (no flash address), padding and free space are checked apart.
std::vector<OwnRow> ListedInFlash(const std::vector<Row>& rows) {
  std::vector<OwnRow> listed;
  for (const Row& row : rows)
    if ((row.type == "Volume" || row.type == "File" || row.type == "Section") && row.base)
      listed.push_back({row.type, row.subtype, *row.base, row.size, row.name});
  return listed;
}

std::string Show(const std::vector<OwnRow>& rows) {
  std::ostringstream text;
  for (const OwnRow& row : rows)
    text << row.type << " | " << row.subtype << " | " << std::hex << row.base << " | " << row.size << " | " << row.name << "\n";
  return text.str();
}

// Flash offsets of the board's microcode updates of the first format (data size 0), which
// UEFIExtract does not take for updates: it lists their bytes as padding of the microcode file.
std::vector<uint32_t> FirstFormatUpdates(const platform::BoardDescription& board) {
  std::vector<uint32_t> offsets;
  for (size_t i = 0; i < board.microcodeUpdates.size(); ++i)
    if (board.microcodeVolume && board.microcodeUpdates[i].dataSize == 0)
      offsets.push_back(platform::MicrocodeUpdateAddress(board.microcodeUpdates, i) - 0xFF000000u);
  return offsets;
}

// The one remark UEFIExtract may make: the board leaves the top of flash free for the reset vector,
// so there is no volume top file. Anything else (a checksum, non-UEFI data, an invalid header) is a
// fault of the image.
void ExpectNoComplaint(const Extracted& extracted, const std::vector<uint32_t>& firstFormatUpdates = {}) {
  std::istringstream lines(extracted.messages);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(line, "parse: not a single Volume Top File is found, the image may be corrupted");
  for (const Row& row : extracted.rows) {
    const bool oldUpdate = row.base && std::find(firstFormatUpdates.begin(), firstFormatUpdates.end(), *row.base) !=
                                           firstFormatUpdates.end();
    EXPECT_FALSE(row.type == "Padding" && row.subtype != "Empty (0xFF)" && !oldUpdate) << "non-empty padding: " << row.name;
    EXPECT_EQ(row.name.find("nvalid"), std::string::npos) << row.name;
  }
}

TEST_F(FlashUefiExtractTest, TheDefaultBoardsFlashListsAsTheProjectReadsIt) {
  const fs::path image = dir / "default.bin";
  const PeisimRun run = Peisim({"flash", "--output", image.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const Extracted extracted = Extract(image);
  const platform::BoardDescription board = platform::DefaultBoard();
  ExpectNoComplaint(extracted, FirstFormatUpdates(board));

  const std::vector<platform::BoardVolume> volumes = platform::FlashVolumesOf(board);
  const platform::FlashVolumes flash = platform::FlashVolumes::Build(volumes);
  const std::vector<OwnRow> own = OwnListing(ReadFile(image), flash);
  EXPECT_EQ(Show(ListedInFlash(extracted.rows)), Show(own));
  ASSERT_EQ(own.size(), BoardRows(volumes)) << Show(own);
  EXPECT_EQ(own[0].base, 0xCD0000u) << "the microcode volume";

  // UEFIExtract knows the processor's update format: it finds each update of the current format
  // where the board put it, with its total size.
  std::vector<std::pair<uint32_t, uint32_t>> found, placed;
  for (const Row& row : extracted.rows)
    if (row.type == "Microcode" && row.base) found.emplace_back(*row.base, row.size);
  for (size_t i = 0; i < board.microcodeUpdates.size(); ++i)
    if (board.microcodeUpdates[i].dataSize != 0)
      placed.emplace_back(platform::MicrocodeUpdateAddress(board.microcodeUpdates, i) - 0xFF000000u,
                          static_cast<uint32_t>(platform::MicrocodeUpdateBytes(board.microcodeUpdates[i]).size()));
  EXPECT_EQ(found, placed);
  EXPECT_FALSE(placed.empty());
}

constexpr EFI_GUID DataFile = MakeGuid("5C2A8E31-7B04-4D6F-A1E9-3F80C4B27D15");

std::vector<uint8_t> Sample(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes;
  const char* words[] = {"pad ", "lock ", "HOB ", "policy ", "cache ", "0x", "verb "};
  uint32_t state = seed;
  while (bytes.size() < n) {
    state = state * 1103515245u + 12345u;
    for (const char* c = words[(state >> 16) % 7]; *c != '\0' && bytes.size() < n; ++c) bytes.push_back(static_cast<uint8_t>(*c));
    if ((state >> 8) % 5 == 0 && bytes.size() < n) bytes.push_back(static_cast<uint8_t>(state >> 24));
  }
  return bytes;
}

TEST_F(FlashUefiExtractTest, RawLzmaAndLargeHeaderSectionsListAsTheProjectReadsThem) {
  const std::vector<uint8_t> compressed = Sample(5000, 2);
  const std::vector<uint8_t> compressedLarge = Sample(7000, 4);
  platform::BoardFile file;
  file.name = DataFile;
  file.type = EFI_FV_FILETYPE_FREEFORM;
  file.sections.push_back({EFI_SECTION_RAW, {}, 0, Sample(301, 1)});
  file.sections.push_back(platform::LzmaCompressedSection(compressed));
  platform::BoardSection large{EFI_SECTION_RAW, {}, 0, Sample(77, 3)};
  large.largeHeader = true;
  file.sections.push_back(large);
  file.sections.push_back(platform::LzmaCompressedSection(compressedLarge, true));
  platform::BoardVolume extra;
  extra.flashAddress = 0xFF800000;
  extra.files.push_back(file);

  platform::BoardDescription board = platform::DefaultBoard();
  board.volumes.push_back(extra);
  const platform::FlashVolumes flash = platform::FlashVolumes::Build(board.volumes);
  const fs::path image = dir / "extra.bin";
  const std::vector<uint8_t> bytes = platform::FlashWindowImage(flash.Contents());
  WriteFile(image, bytes);
  const Extracted extracted = Extract(image);
  ExpectNoComplaint(extracted);

  const std::vector<OwnRow> own = OwnListing(bytes, flash);
  EXPECT_EQ(Show(ListedInFlash(extracted.rows)), Show(own));
  ASSERT_EQ(own.size(), BoardRows(board.volumes)) << Show(own);
  EXPECT_EQ(own[0].subtype, "FFSv3") << "large section headers make an FFS3 volume";
  EXPECT_EQ(own[6].subtype, "FFSv2") << "the module's volume stays FFS2";

  // UEFIExtract decompressed each LZMA section of the board (these two, the module volume's PCI
  // interrupt data, and the logo file the volume build compressed whole) into one raw section
  // holding the board's bytes.
  size_t decompressed = 0, lzmaSections = 0;
  for (const Row& row : extracted.rows) decompressed += !row.base && row.type == "Section" && row.subtype == "Raw";
  for (const platform::BoardVolume& volume : board.volumes)
    for (const platform::BoardFile& boardFile : volume.files) {
      for (const platform::BoardSection& section : boardFile.sections)
        lzmaSections += section.type == EFI_SECTION_GUID_DEFINED && platform::SameGuid(section.definitionGuid, LzmaSectionGuid);
      lzmaSections += boardFile.lzma.has_value();
    }
  EXPECT_EQ(decompressed, lzmaSections);
  EXPECT_GE(lzmaSections, 2u);
  const std::string lzma = platform::GuidText(LzmaSectionGuid);
  for (const auto& [index, data] : {std::pair{1, &compressed}, std::pair{3, &compressedLarge}}) {
    SCOPED_TRACE(index);
    std::optional<fs::path> body;
    for (const auto& entry : fs::recursive_directory_iterator(extracted.dump))
      if (entry.path().filename() == "body.bin" && entry.path().parent_path().filename() == "0 Raw section" &&
          entry.path().parent_path().parent_path().filename() == std::to_string(index) + " " + lzma)
        body = entry.path();
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(ReadFile(*body) == *data);
  }
}

}  // namespace
