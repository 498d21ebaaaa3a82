// Where a loaded module image's file goes in the board: in place of the module volume's first
// PEIM, whatever else the volume holds, or first in a volume that holds none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "platform/board/default_board.h"
#include "platform/board/default_volumes.h"
#include "platform/board/input_error.h"
#include "platform/image/pe32_loader_module_file.h"
#include "platform/pei/ppi_database.h"

namespace platform {
namespace {

// Changes the default board's module volume, calls PlaceModuleFile and looks at the order and
// names of the files afterwards. The tests hold a reference to the volume inside the board, so
// they see the change in place, and they compare file counts to tell a replacement from an
// insertion. The last step points the board at a volume it does not have and expects an
// InputError.
constexpr EFI_GUID OtherFile = MakeGuid("5C2A8E31-7B04-4D6F-A1E9-3F80C4B27D15");
constexpr EFI_GUID OtherPeim = MakeGuid("6D3B9F42-8C15-4E70-B2FA-4091D5C38E26");

// Only the two members these tests look for again are filled: the bytes go into the first section,
// the name into the error message.
Pe32Image BareImage() {
  Pe32Image image;
  image.fileName = "module.efi";
  image.bytes = {'M', 'Z', 1, 2, 3};
  return image;
}

TEST(PlaceModuleFile, TakesThePlaceOfTheFirstPeimOfTheModuleVolume) {
  BoardDescription board = DefaultBoard();
  BoardVolume& volume = board.volumes[board.moduleVolume];
  // A file of another type in front moves the PEIM to index 1, so a placement that simply took
  // index 0 would show.
  volume.files.insert(volume.files.begin(), {OtherFile, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, {9}}}});
  volume.files.push_back({OtherPeim, EFI_FV_FILETYPE_PEIM, {{EFI_SECTION_RAW, {}, 0, {8}}}});
  const size_t files = volume.files.size();

  PlaceModuleFile(board, BareImage());
  ASSERT_EQ(volume.files.size(), files);
  EXPECT_TRUE(SameGuid(volume.files[0].name, OtherFile));
  EXPECT_TRUE(SameGuid(volume.files[1].name, DefaultModuleFileGuid));
  ASSERT_EQ(volume.files[1].sections.size(), 3u);
  EXPECT_EQ(volume.files[1].sections[0].bytes, BareImage().bytes);
  EXPECT_TRUE(SameGuid(volume.files.back().name, OtherPeim)) << "only the first PEIM is the module's";
}

TEST(PlaceModuleFile, GoesFirstIntoAModuleVolumeWithoutAPeimAndIsRefusedWithoutOne) {
  BoardDescription board = DefaultBoard();
  BoardVolume& volume = board.volumes[board.moduleVolume];
  std::erase_if(volume.files, [](const BoardFile& file) { return file.type == EFI_FV_FILETYPE_PEIM; });
  const size_t files = volume.files.size();
  PlaceModuleFile(board, BareImage());
  ASSERT_EQ(volume.files.size(), files + 1);
  EXPECT_TRUE(SameGuid(volume.files[0].name, DefaultModuleFileGuid));

  // One past the last index, so it names no volume.
  board.moduleVolume = static_cast<uint32_t>(board.volumes.size());
  try {
    PlaceModuleFile(board, BareImage());
    ADD_FAILURE() << "placed without a module volume";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()), "module.efi: the board has no module volume to hold the module's file");
  }
}

}  // namespace
}  // namespace platform
