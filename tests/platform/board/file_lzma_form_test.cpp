// file-lzma: how a board file is stored, from --set and from a scenario's [file-lzma] table, and
// the refusals that name what is wrong and leave the board as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/board/scenario_loader.h"
#include "platform/text/guid_text.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

using board_test::ExpectRefused;

// Checks the optional LzmaCarriage that file-lzma changes leave on a board file, set through
// ApplySetOption or a scenario table. CarriageOf searches every volume and answers for the first
// file with the given GUID. An empty optional means that the file is stored uncompressed; a
// missing file gives the same value but also records a test failure, so the two cannot be
// confused.
std::optional<LzmaCarriage> CarriageOf(const BoardDescription& board, const EFI_GUID& name) {
  for (const BoardVolume& volume : board.volumes)
    for (const BoardFile& file : volume.files)
      if (std::memcmp(&file.name, &name, sizeof name) == 0) return file.lzma;
  ADD_FAILURE() << "no file " << GuidText(name);
  return std::nullopt;
}

TEST(FileLzmaForm, TheDefaultBoardStoresOnlyItsLogoCompressed) {
  const BoardDescription board = DefaultBoard();
  // A default LzmaCarriage is still a compressed file, with the normal header and no damage. Only
  // nullopt stands for plain storage.
  EXPECT_EQ(CarriageOf(board, LogoBmpFileGuid), LzmaCarriage{});
  EXPECT_EQ(CarriageOf(board, DefaultGraphicsDataFileGuid), std::nullopt);
}

TEST(FileLzmaForm, WordsChooseTheHeaderFormAndTheDamage) {
  struct Case {
    // Header form and damage may come in either order, with a blank after the comma. A damage word
    // alone implies the normal header and, as the graphics-data row shows, compresses a file that
    // was stored plain. The GUID row reaches the same file as the name graphics-data.
    const char* change;
    EFI_GUID file;
    std::optional<LzmaCarriage> carriage;
  };
  const Case cases[] = {
      {"file-lzma:logo=large", LogoBmpFileGuid, LzmaCarriage{true, LzmaDamage::None}},
      {"file-lzma:logo=none", LogoBmpFileGuid, std::nullopt},
      {"file-lzma:logo=corrupt", LogoBmpFileGuid, LzmaCarriage{false, LzmaDamage::Corrupt}},
      {"file-lzma:logo=truncated, large", LogoBmpFileGuid, LzmaCarriage{true, LzmaDamage::Truncated}},
      {"file-lzma:logo=normal,unknown-size", LogoBmpFileGuid, LzmaCarriage{false, LzmaDamage::UnknownSize}},
      {"file-lzma:graphics-data=other-guid", DefaultGraphicsDataFileGuid, LzmaCarriage{false, LzmaDamage::OtherGuid}},
      {"file-lzma:3B1A6F2C-8E5D-4C47-9A0B-6D2E1F7C5A94=normal", DefaultGraphicsDataFileGuid, LzmaCarriage{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Each row starts from a fresh board, so no row inherits the carriage of the one before.
    BoardDescription board = DefaultBoard();
    ApplySetOption(board, c.change);
    EXPECT_EQ(CarriageOf(board, c.file), c.carriage);
  }
}

TEST(FileLzmaForm, RefusalsNameWhatIsWrong) {
  ExpectRefused(ApplySetOption, "file-lzma:logo", "missing '='");
  ExpectRefused(ApplySetOption, "file-lzma:picture=large", "'picture' names no file");
  // A well-formed GUID that matches no file gets a different message from a name that is not
  // known, as in the row above.
  ExpectRefused(ApplySetOption, "file-lzma:11111111-2222-3333-4444-555555555555=large", "the board has no file");
  ExpectRefused(ApplySetOption, "file-lzma:logo=small", "unknown word 'small'");
  ExpectRefused(ApplySetOption, "file-lzma:logo=large,", "empty word");
  ExpectRefused(ApplySetOption, "file-lzma:logo=large,normal", "header form twice");
  ExpectRefused(ApplySetOption, "file-lzma:logo=corrupt,truncated", "two damages");
  // The word none is accepted only by itself; next to another word it counts as unknown.
  ExpectRefused(ApplySetOption, "file-lzma:logo=none,large", "unknown word 'none'");
}

TEST(FileLzmaForm, ANewLogoKeepsTheWayTheBoardStoresIt) {
  const auto path = std::filesystem::temp_directory_path() / "file-lzma-form-logo.bmp";
  {
    // The stream goes out of scope with this block, so the text is flushed and the file closed
    // before logo= reads it.
    std::ofstream out(path, std::ios::binary);
    out << "BM not really an image";
  }
  BoardDescription board = DefaultBoard();
  // This has to come before logo=, because the large header is what the replacement must carry
  // over. The default logo has the normal header, so a reset to the default would show.
  ApplySetOption(board, "file-lzma:logo=large");
  ApplySetOption(board, "logo=" + path.string());
  EXPECT_EQ(CarriageOf(board, LogoBmpFileGuid), (LzmaCarriage{true, LzmaDamage::None}));
  std::filesystem::remove(path);
}

// Both boards must end with the same carriage for each file. The scenario gives the logo's words
// as one comma-separated string, just as --set does.
TEST(FileLzmaForm, AScenarioTableIsTheSameChange) {
  BoardDescription fromScenario = DefaultBoard();
  ApplyScenarioText(fromScenario, "[file-lzma]\nlogo = \"large,corrupt\"\ngraphics-data = \"normal\"\n", "test.toml");
  BoardDescription fromSet = DefaultBoard();
  ApplySetOption(fromSet, "file-lzma:logo=large,corrupt");
  ApplySetOption(fromSet, "file-lzma:graphics-data=normal");
  EXPECT_EQ(CarriageOf(fromScenario, LogoBmpFileGuid), CarriageOf(fromSet, LogoBmpFileGuid));
  EXPECT_EQ(CarriageOf(fromScenario, DefaultGraphicsDataFileGuid), CarriageOf(fromSet, DefaultGraphicsDataFileGuid));

  BoardDescription board = DefaultBoard();
  try {
    ApplyScenarioText(board, "[file-lzma]\nlogo = \"small\"\n", "test.toml");
    // Reached only if the bad word is accepted. Without it the test would pass when nothing is
    // thrown.
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    // The message has to carry both the change in its --set spelling and the name of the scenario
    // it came from.
    EXPECT_NE(std::string(error.what()).find("file-lzma:logo=small"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("test.toml"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace platform
