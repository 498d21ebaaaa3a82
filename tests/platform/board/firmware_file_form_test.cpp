// logo= and graphics-data=: files from disk placed in the module's volume, taken out with none,
// and refused with the file's name when they cannot be read, from --set and from scenario files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/default_logo.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Puts files from disk onto a default board with logo= and graphics-data=, through --set and
// scenario files, and compares the bytes that reach the module's volume. FileNamed looks a file up
// by GUID in that volume only and returns null if it is not there; OneRawSection reduces the
// result to plain bytes. The pointer leads into the board's own file list, so it must not be kept
// across a change to that list. The fixture supplies a temporary directory for the files each test
// writes.
const BoardFile* FileNamed(const BoardDescription& board, const EFI_GUID& name) {
  for (const BoardFile& file : board.volumes.at(board.moduleVolume).files)
    if (std::memcmp(&file.name, &name, sizeof(EFI_GUID)) == 0) return &file;
  return nullptr;
}

// Requires exactly one section, of the raw type. A null file or any other layout gives an empty
// vector, so a comparison with expected content fails without a crash.
std::vector<uint8_t> OneRawSection(const BoardFile* file) {
  if (file == nullptr || file->sections.size() != 1 || file->sections[0].type != EFI_SECTION_RAW) return {};
  return file->sections[0].bytes;
}

class GraphicsFileForm : public ::testing::Test {
 protected:
  // The process number in the name keeps test processes that run at the same time out of each
  // other's files.
  GraphicsFileForm() : dir(fs::temp_directory_path() / ("graphics-form-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  // Removes whatever the test left there, including the FIFO and the file without permissions.
  ~GraphicsFileForm() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the path is returned. A name with a subdirectory needs that directory to exist
    // already.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path dir;
};

TEST_F(GraphicsFileForm, TheDefaultBoardCarriesBothFiles) {
  const BoardDescription board = DefaultBoard();
  // The section holds the plain image even though the board stores its logo compressed; the
  // carriage is kept apart from the section's bytes.
  EXPECT_EQ(OneRawSection(FileNamed(board, LogoBmpFileGuid)), DefaultLogoBmp());
  EXPECT_EQ(OneRawSection(FileNamed(board, DefaultGraphicsDataFileGuid)), DefaultGraphicsData());
  EXPECT_EQ(FileNamed(board, LogoBmpFileGuid)->type, EFI_FV_FILETYPE_FREEFORM);
}

TEST_F(GraphicsFileForm, APathReplacesTheFileAndNoneRemovesIt) {
  const std::vector<uint8_t> logo = {'B', 'M', 1, 2, 3};
  const std::vector<uint8_t> data = {9, 8, 7};
  const fs::path logoPath = Write("logo.bmp", logo);
  const fs::path dataPath = Write("data.bin", data);

  BoardDescription board = DefaultBoard();
  // Taken before any change: replacing both files must keep this count, and removing both must
  // lower it by two.
  const size_t files = board.volumes[0].files.size();
  ApplySetOption(board, "logo=" + logoPath.string());
  ApplySetOption(board, "graphics-data=" + dataPath.string());
  EXPECT_EQ(OneRawSection(FileNamed(board, LogoBmpFileGuid)), logo);
  EXPECT_EQ(OneRawSection(FileNamed(board, DefaultGraphicsDataFileGuid)), data);
  EXPECT_EQ(board.volumes[0].files.size(), files) << "in place of the board's own";

  ApplySetOption(board, "logo=none");
  EXPECT_EQ(FileNamed(board, LogoBmpFileGuid), nullptr);
  ApplySetOption(board, "graphics-data=none");
  EXPECT_EQ(FileNamed(board, DefaultGraphicsDataFileGuid), nullptr);
  EXPECT_EQ(board.volumes[0].files.size(), files - 2);

  // The logo was removed above, so this change has to add a file where the first one replaced it.
  ApplySetOption(board, "logo=" + logoPath.string());
  EXPECT_EQ(OneRawSection(FileNamed(board, LogoBmpFileGuid)), logo) << "added again to a volume without one";
  ApplySetOption(board, "logo=" + Write("empty.bmp", {}).string());
  EXPECT_EQ(OneRawSection(FileNamed(board, LogoBmpFileGuid)), std::vector<uint8_t>{}) << "an empty file is a file";
}

TEST_F(GraphicsFileForm, AFileThatCannotBeReadIsRefusedByName) {
  const fs::path good = Write("good.bmp", {'B', 'M'});
  // Opening a FIFO for reading normally waits for a writer, and none exists here. The form must
  // refuse it without that wait or the test would hang.
  const fs::path fifo = dir / "fifo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = Write("huge.bmp", {0});
  // Grows the file to 17 * 1048576 = 17825792 bytes without writing them. The limit in the
  // message, 16777211, is 0xFFFFFB, which together with a 4-byte section header makes 0xFFFFFF,
  // the largest 24-bit number.
  fs::resize_file(huge, 17 << 20);
  struct Case {
    std::string change;
    std::string message;
  };
  // The first two rows spell out the message from the --set prefix to the system's reason; the
  // others give only the part that matters. The last one uses a regular file as if it were a
  // directory.
  std::vector<Case> cases = {
      {"logo=" + (dir / "absent.bmp").string(),
       "--set \"logo=" + (dir / "absent.bmp").string() + "\": logo file '" + (dir / "absent.bmp").string() +
           "': No such file or directory"},
      {"graphics-data=" + (dir / "absent.bin").string(),
       "--set \"graphics-data=" + (dir / "absent.bin").string() + "\": graphics data file '" +
           (dir / "absent.bin").string() + "': No such file or directory"},
      {"logo=" + dir.string(), "logo file '" + dir.string() + "': not a regular file"},
      {"logo=" + fifo.string(), "logo file '" + fifo.string() + "': not a regular file"},
      {"logo=" + huge.string(), "logo file '" + huge.string() + "': 17825792 bytes, more than the 16777211"},
      {"logo=" + (good / "x").string(), "Not a directory"},
  };
  // Root can read a file whatever its permission bits say, so this case would not be refused
  // there.
  if (::geteuid() != 0) {
    const fs::path locked = Write("locked.bmp", {1});
    fs::permissions(locked, fs::perms::none);
    cases.push_back({"logo=" + locked.string(), "logo file '" + locked.string() + "': Permission denied"});
  }
  for (const Case& c : cases) board_test::ExpectRefused(ApplySetOption, c.change, c.message);
}

TEST_F(GraphicsFileForm, ScenarioFilesNameFilesFromTheirOwnDirectory) {
  const std::vector<uint8_t> logo = {'B', 'M', 0x42};
  Write("logo.bmp", logo);
  fs::create_directories(dir / "images");
  Write("images/data.bin", {5, 5});
  const fs::path scenario = dir / "graphics.toml";
  // Both names are relative to the scenario's directory, which is not the working directory of the
  // test, so they resolve only if the loader joins them to it.
  std::ofstream(scenario) << "logo = \"logo.bmp\"\ngraphics-data = \"images/data.bin\"\n";
  BoardDescription board = DefaultBoard();
  ApplyScenarioFile(board, scenario.string());
  EXPECT_EQ(OneRawSection(FileNamed(board, LogoBmpFileGuid)), logo);
  EXPECT_EQ(OneRawSection(FileNamed(board, DefaultGraphicsDataFileGuid)), (std::vector<uint8_t>{5, 5}));

  const fs::path none = dir / "none.toml";
  // Here none must keep its special meaning and not be taken for a file name relative to the
  // scenario.
  std::ofstream(none) << "logo = \"none\"\n";
  ApplyScenarioFile(board, none.string());
  EXPECT_EQ(FileNamed(board, LogoBmpFileGuid), nullptr);

  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"\n\nlogo = \"missing.bmp\"\n", ":3:"},
      {"logo = 5\n", "logo must be a string"},
      {"graphics-data = [\"a\"]\n", "graphics-data must be a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Opening the stream truncates the file, so each round holds only its own text.
    std::ofstream(dir / "bad.toml") << c.text;
    board_test::ExpectRefused(ApplyScenarioFile, (dir / "bad.toml").string(), c.message);
  }
  std::ofstream(dir / "bad.toml") << "logo = \"missing.bmp\"\n";
  // The refusal shows the joined path that was tried, not the bare name written in the scenario.
  board_test::ExpectRefused(ApplyScenarioFile, (dir / "bad.toml").string(),
                            "logo file '" + (dir / "missing.bmp").string() + "'");
}

}  // namespace
}  // namespace platform
