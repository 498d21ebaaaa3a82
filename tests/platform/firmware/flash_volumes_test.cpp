// The board's volumes built once and placed in flash: the default board's layout, the PEI core's
// records of the volumes it knows, and the layouts a board cannot have.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/board/default_board.h"
#include "platform/board/default_volumes.h"
#include "platform/board/input_error.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/flash_volumes.h"
#include "platform/machine/machine.h"
#include "tools/peisim/module_map.h"

namespace platform {
namespace {

// A volume without files, 4 KiB and recorded by the core unless told otherwise, for tests in which
// only the placement matters.
BoardVolume EmptyVolume(uint32_t address, uint32_t size = 0x1000, bool knownToCore = true) {
  BoardVolume volume;
  volume.size = size;
  volume.flashAddress = address;
  volume.knownToCore = knownToCore;
  return volume;
}

// Checks the layout by addresses first, then byte by byte in the assembled window: the volume's
// image at its place and 0xFF on both sides of it.
TEST(FlashVolumesTest, TheDefaultModuleVolumeSitsBelowTheResetVectorAndClearOfMicrocode) {
  const BoardDescription board = DefaultBoard();
  const FlashVolumes flash = FlashVolumes::Build(board.volumes);
  ASSERT_EQ(flash.Images().size(), 1u);
  // Held in 64 bits because an end at 4 GiB would wrap to 0 in 32 bits and pass the upper limit.
  const uint64_t start = board.volumes[0].flashAddress;
  const uint64_t end = start + flash.Images()[0].Size();
  EXPECT_LE(end, 0xFFFF0000u) << "the top 64 KiB stay free for the reset vector";
  EXPECT_TRUE(end <= 0xFFCD0000u || start >= 0xFFD00000u) << "clear of the microcode volume";

  const std::vector<uint8_t> image = FlashWindowImage(flash.Contents());
  const size_t at = start - FlashWindowBase;
  EXPECT_TRUE(std::equal(flash.Images()[0].Bytes().begin(), flash.Images()[0].Bytes().end(), image.begin() + at));
  // The window is 0x1000000 bytes, so this many remain above the volume. The count equals that
  // number only if every one of them is 0xFF.
  EXPECT_EQ(std::count(image.begin() + end - FlashWindowBase, image.end(), 0xFF), 0x1000000 - (end - FlashWindowBase));
  EXPECT_EQ(std::count(image.begin(), image.begin() + at, 0xFF), static_cast<long>(at));
}

// Contents refers to the bytes of the built images instead of copying them, so the FlashVolumes
// object must outlive whatever uses its contents.
TEST(FlashVolumesTest, TheWindowAndTheCoreSeeTheSameBytes) {
  const FlashVolumes flash = FlashVolumes::Build(DefaultBoard().volumes);
  const std::vector<FlashContent> contents = flash.Contents();
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents[0].bytes.data(), flash.Images()[0].Data()) << "built once, not copied";
  Machine machine;
  machine.Emplace<FlashWindow>(machine, contents);
  // "_FVH" at +0x28 of the volume, read through the window as the module reads flash.
  EXPECT_EQ(machine.MemRead(DefaultVolumeFlashAddress + 0x28, AccessWidth::Dword), 0x4856465Fu);
}

// The middle volume is in flash but unknown to the core, so board indices and record indices drift
// apart: board volume 2 is core record 1.
TEST(FlashVolumesTest, TheCoreRecordsOnlyTheVolumesItKnows) {
  const FlashVolumes flash = FlashVolumes::Build({EmptyVolume(0xFF000000), EmptyVolume(0xFFCD0000, 0x1000, false),
                                                  EmptyVolume(0xFFFB0000)});
  const std::vector<const FirmwareVolumeImage*> known = flash.CoreVolumes();
  ASSERT_EQ(known.size(), 2u);
  EXPECT_EQ(known[0], &flash.Images()[0]);
  EXPECT_EQ(known[1], &flash.Images()[2]);
  EXPECT_EQ(flash.CoreRecordOf(0), 0u);
  EXPECT_EQ(flash.CoreRecordOf(2), 1u);
  EXPECT_EQ(flash.CoreRecordOf(1), 2u) << "an unrecorded volume leads past the records";
  EXPECT_EQ(flash.CoreRecordOf(4), 3u) << "an index past the board's volumes stays past the records";
  EXPECT_EQ(flash.Contents().size(), 3u) << "every volume is in flash";
}

// The error must name the offending volume by its board index. Where two overlap, the later one is
// named.
TEST(FlashVolumesTest, VolumesTheFlashCannotPlaceAreRefusedAsBoardInputNamingTheVolume) {
  struct Case {
    const char* what;
    std::vector<BoardVolume> volumes;
    const char* named;
  };
  // In numbers: 0xFFFFF000 + 0x2000 passes 4 GiB by 0x1000; 0xFF100200 is 0x200 past a block
  // boundary; 0xFFCD0000 + 0x30000 ends at 0xFFD00000, beyond the start at 0xFFCF0000. The last
  // case shows that a volume the core does not know still occupies its place.
  const Case cases[] = {
      {"no address", {EmptyVolume(0)}, "volume 0"},
      {"running past 4 GiB", {EmptyVolume(0xFFFFF000, 0x2000)}, "volume 0"},
      {"off a 4 KiB block", {EmptyVolume(0xFF000000), EmptyVolume(0xFF100200)}, "volume 1"},
      {"overlapping", {EmptyVolume(0xFFCD0000, 0x30000), EmptyVolume(0xFFCF0000)}, "volume 1"},
      {"overlapping, unknown to the core", {EmptyVolume(0xFF000000), EmptyVolume(0xFF000000, 0x1000, false)}, "volume 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Caught by hand because the message is checked as well as the type. ADD_FAILURE is not fatal,
    // so the remaining cases still run.
    try {
      (void)FlashVolumes::Build(c.volumes);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

// The added volume starts 4 KiB into the default one. The placement check must reach the caller of
// Boot as InputError and not end up as a boot report.
TEST(FlashVolumesTest, ABootOfABoardWhoseVolumesCollideIsRefused) {
  BoardDescription board = DefaultBoard();
  board.volumes.push_back(EmptyVolume(DefaultVolumeFlashAddress + 0x1000, 0x1000, false));
  EXPECT_THROW((void)Boot(board, peisim::LinkedModuleImage()), InputError);
}

// The preset's write must arrive at the flash device and be reported there exactly once. Had
// ordinary memory been put at that address, the write would have succeeded silently.
TEST(FlashVolumesTest, ARegisterPresetAimedAtFlashMeetsTheReadOnlyWindow) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "mmio32:0xFFFB0000=0x12345678");
  const BootReport report = Boot(board, peisim::LinkedModuleImage());
  const auto flashErrors = std::count_if(report.guestErrors.begin(), report.guestErrors.end(),
                                         [](const std::string& e) { return e.find("flash window") != std::string::npos; });
  EXPECT_EQ(flashErrors, 1) << "not hidden behind a page of storage";
}

// A sweep's boots share the kept volumes: each copy must show the built bytes at the built
// addresses, and what one copy has written no later copy may see.
TEST(FlashVolumesTest, KeptVolumesGiveEachBootAPrivateCopyOfTheBuild) {
  const std::vector<BoardVolume> volumes = DefaultBoard().volumes;
  std::vector<uint8_t> built;
  uintptr_t builtAt = 0;
  {
    // Scoped so that this build is gone, and its address free again, before the kept volumes are
    // made and copied.
    const FlashVolumes flash = FlashVolumes::Build(volumes);
    built.assign(flash.Images()[0].Bytes().begin(), flash.Images()[0].Bytes().end());
    builtAt = reinterpret_cast<uintptr_t>(flash.Images()[0].Data());
  }
  const KeptFlashVolumes kept = KeptFlashVolumes::Build(volumes);
  {
    const FlashVolumes first = kept.Copy();
    const FirmwareVolumeImage& image = first.Images()[0];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Data()), builtAt) << "where a build puts it";
    ASSERT_TRUE(std::equal(image.Bytes().begin(), image.Bytes().end(), built.begin(), built.end()));
    EXPECT_EQ(first.CoreRecordOf(0), 0u);
    EXPECT_EQ(first.Contents().size(), 1u);
    // The volume header is 0x48 bytes long, so the first file starts right behind it.
    EXPECT_EQ(first.FirstPeim(0), image.Data() + 0x48) << "the module's file, first after the volume header";
    EXPECT_EQ(first.FirstPeim(1), nullptr);
    auto* bytes = const_cast<uint8_t*>(image.Data());
    // Changes the first file's first byte and the last byte of the image, so a copy that shared or
    // restored only part of the range would be caught.
    bytes[0x48] ^= 0xFF;
    bytes[image.Size() - 1] = 0;

    // Only the bytes are compared here: first is still alive and holds the built address.
    const FlashVolumes beside = kept.Copy();
    EXPECT_TRUE(std::equal(beside.Images()[0].Bytes().begin(), beside.Images()[0].Bytes().end(), built.begin(), built.end()))
        << "a copy taken while another is changed";
  }
  // Both earlier copies are gone, so this one must return to the built address and show none of
  // the changes made there.
  const FlashVolumes next = kept.Copy();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(next.Images()[0].Data()), builtAt);
  EXPECT_TRUE(std::equal(next.Images()[0].Bytes().begin(), next.Images()[0].Bytes().end(), built.begin(), built.end()))
      << "a copy taken after another was changed";
}

// Keeping applies the same placement rules as a plain build: the second address is off a 4 KiB
// boundary, so the error comes here and not at the first copy.
TEST(FlashVolumesTest, VolumesThatCannotBeBuiltAreNotKept) {
  EXPECT_THROW((void)KeptFlashVolumes::Build({EmptyVolume(0xFF000000), EmptyVolume(0xFF100200)}), InputError);
}

}  // namespace
}  // namespace platform
