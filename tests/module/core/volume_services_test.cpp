// The firmware-volume and file search services as the module reaches them, through its PEI
// services wrappers, over volumes built the way the boot runner builds them; and the module
// volume record of a boot on the default board's volumes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/core/entry/boot_flow.h"
#include "module/core/pei_services.h"
#include "platform/board/default_board.h"
#include "platform/board/default_volumes.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/volume_services.h"
#include "tests/module/core/entry/callback_fixture.h"

namespace {

using platform::BoardFile;
using platform::BoardVolume;
using platform::FirmwareVolumeImage;

constexpr EFI_GUID Peim = MakeGuid("A1000000-0000-4000-8000-000000000001");
constexpr EFI_GUID Raw1 = MakeGuid("A2000000-0000-4000-8000-000000000002");
constexpr EFI_GUID Freeform = MakeGuid("A3000000-0000-4000-8000-000000000003");
constexpr EFI_GUID Raw2 = MakeGuid("A4000000-0000-4000-8000-000000000004");
constexpr EFI_GUID Other = MakeGuid("B1000000-0000-4000-8000-000000000001");

// Makes a file with a single raw section. In the volume it takes a 24-byte file header, a 4-byte
// section header and the data, so 100 bytes of data become a file of 128.
BoardFile File(const EFI_GUID& name, uint8_t type, size_t bytes) {
  return {name, type, {{EFI_SECTION_RAW, {}, 0, std::vector<uint8_t>(bytes, 0x5A)}}};
}

// A file handle is the address of the file's header, and the header begins with the 16-byte name,
// so the handle can be compared with a GUID directly.
bool NameIs(EFI_PEI_FILE_HANDLE file, const EFI_GUID& name) {
  return file != nullptr && std::memcmp(file, &name, sizeof(EFI_GUID)) == 0;
}

class VolumeServices : public CallbackFixture {
 protected:
  VolumeServices() {
    BoardVolume first;
    // The data sizes are mostly not multiples of 8, and one is 0, so the search has to round up to
    // find the next header: the first file is 24 + 4 + 9 = 37 bytes long and the next cannot start
    // before offset 40.
    first.files = {File(Peim, EFI_FV_FILETYPE_PEIM, 9), File(Raw1, EFI_FV_FILETYPE_RAW, 100),
                   File(Freeform, EFI_FV_FILETYPE_FREEFORM, 3), File(Raw2, EFI_FV_FILETYPE_RAW, 0)};
    BoardVolume second;
    second.files = {File(Other, EFI_FV_FILETYPE_RAW, 16)};
    images = platform::BuildVolumeImages({first, second});
    // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
    // constructor does not allow.
    EXPECT_EQ(platform::PublishVolumes(core_, images, 1), EFI_SUCCESS);
  }

  // The files of a volume that a search of one type returns, in order.
  std::vector<EFI_PEI_FILE_HANDLE> Search(uint8_t type, EFI_PEI_FV_HANDLE volume) {
    std::vector<EFI_PEI_FILE_HANDLE> found;
    // A null handle starts the search at the first file. After that the variable is both input and
    // output: each call goes on behind the file the previous one left in it.
    EFI_PEI_FILE_HANDLE file = nullptr;
    // A bound well above the four files of the larger volume, so a search that kept returning the
    // same file would end as a test failure and not as a hang.
    for (int guard = 0; guard < 16; ++guard) {
      const EFI_STATUS status = OnModuleStack([&] { return FfsFindNextFile(type, volume, &file); });
      if (status != EFI_SUCCESS) {
        EXPECT_EQ(status, EFI_NOT_FOUND);
        EXPECT_EQ(file, nullptr) << "no handle after the last file";
        return found;
      }
      found.push_back(file);
    }
    ADD_FAILURE() << "the search does not end";
    return found;
  }

  // Volume and file handles point into these images, so they have to live as long as the tests use
  // the handles.
  std::vector<FirmwareVolumeImage> images;
};

TEST_F(VolumeServices, VolumesAreFoundByInstanceUntilNoneIsLeft) {
  for (UINTN instance = 0; instance < 2; ++instance) {
    EFI_PEI_FV_HANDLE volume = nullptr;
    EXPECT_EQ(OnModuleStack([&] { return FfsFindNextVolume(instance, &volume); }), EFI_SUCCESS);
    EXPECT_EQ(volume, images[instance].Handle());
    // The PI volume header carries its signature at offset 0x28, which ties the handle to the
    // start of the header.
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(volume) + 0x28, "_FVH", 4), 0) << "the handle is the header";
  }
  // Starts as a valid handle so that the null seen afterwards must have been written by the
  // failing call.
  EFI_PEI_FV_HANDLE volume = images[0].Handle();
  EXPECT_EQ(OnModuleStack([&] { return FfsFindNextVolume(2, &volume); }), EFI_NOT_FOUND);
  EXPECT_EQ(volume, nullptr);
  // This is the index the fixture passed to PublishVolumes; searching through the volumes has not
  // changed it.
  EXPECT_EQ(core_.DispatchedVolume(), 1u);
}

TEST_F(VolumeServices, AnyTypeWalksEveryFileInVolumeOrder) {
  // Both values mean no filter and must give the same walk.
  for (uint8_t any : {uint8_t{0xFF}, EFI_FV_FILETYPE_ALL}) {
    const std::vector<EFI_PEI_FILE_HANDLE> files = Search(any, images[0].Handle());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_TRUE(NameIs(files[0], Peim));
    EXPECT_TRUE(NameIs(files[1], Raw1));
    EXPECT_TRUE(NameIs(files[2], Freeform));
    EXPECT_TRUE(NameIs(files[3], Raw2));
    // What a consumer reads from a handle: the 24-bit size at 0x14, the first section after the
    // 24-byte header, each file within the volume.
    const auto* raw1 = static_cast<const uint8_t*>(files[1]);
    // The size is stored low byte first and counts the file header, the section header and the
    // data: 24 + 4 + 100 = 128.
    EXPECT_EQ(raw1[0x14] | raw1[0x15] << 8 | raw1[0x16] << 16, 24 + 4 + 100);
    // The section's own size leaves out the file header but includes its 4-byte section header,
    // 104 here.
    EXPECT_EQ(raw1[24] | raw1[25] << 8 | raw1[26] << 16, 4 + 100);
    EXPECT_EQ(raw1[27], EFI_SECTION_RAW);
    for (EFI_PEI_FILE_HANDLE file : files) {
      const uintptr_t at = reinterpret_cast<uintptr_t>(file) - reinterpret_cast<uintptr_t>(images[0].Data());
      // The alignment is measured from the start of the volume, not as an absolute address.
      EXPECT_EQ(at % 8, 0u);
      EXPECT_LT(at, images[0].Size());
    }
  }
  // A walk of the second volume returns its own file alone and does not run on from or into the
  // first.
  const std::vector<EFI_PEI_FILE_HANDLE> second = Search(0xFF, images[1].Handle());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(NameIs(second[0], Other));
}

TEST_F(VolumeServices, TypeFilterReturnsOnlyThatType) {
  const std::vector<EFI_PEI_FILE_HANDLE> raw = Search(EFI_FV_FILETYPE_RAW, images[0].Handle());
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_TRUE(NameIs(raw[0], Raw1));
  EXPECT_TRUE(NameIs(raw[1], Raw2));
  const std::vector<EFI_PEI_FILE_HANDLE> peims = Search(EFI_FV_FILETYPE_PEIM, images[0].Handle());
  ASSERT_EQ(peims.size(), 1u);
  EXPECT_TRUE(NameIs(peims[0], Peim));
  EXPECT_TRUE(Search(EFI_FV_FILETYPE_DRIVER, images[0].Handle()).empty());

  // A search may start after a file of another type.
  EFI_PEI_FILE_HANDLE file = raw[0];
  EXPECT_EQ(OnModuleStack([&] { return FfsFindNextFile(EFI_FV_FILETYPE_FREEFORM, images[0].Handle(), &file); }),
            EFI_SUCCESS);
  EXPECT_TRUE(NameIs(file, Freeform));
  // Reaching the end of a search is an ordinary outcome, so none of these searches may leave a
  // guest error.
  EXPECT_TRUE(machine_.GuestErrors().Empty());
}

TEST_F(VolumeServices, HandlesTheCoreNeverGaveAreRefused) {
  const std::vector<EFI_PEI_FILE_HANDLE> files = Search(0xFF, images[0].Handle());
  ASSERT_EQ(files.size(), 4u);
  auto* data = const_cast<uint8_t*>(images[0].Data());
  struct Case {
    const char* what;
    EFI_PEI_FV_HANDLE volume;
    EFI_PEI_FILE_HANDLE start;
  };
  // Each row gives an address that is null, or lies within real volume data but is not a handle
  // valid in that place. Plausible addresses are the point: the core has to know its handles and
  // cannot merely check that the memory is readable.
  const Case cases[] = {
      {"null volume", nullptr, nullptr},
      {"inside a volume", data + 8, nullptr},
      {"a file handle as volume", files[0], nullptr},
      {"a file of the other volume", images[0].Handle(), const_cast<uint8_t*>(images[1].Data()) + 0x48},
      {"inside a file", images[0].Handle(), static_cast<uint8_t*>(files[1]) + 8},
  };
  for (const Case& c : cases) {
    // Cleared for every row so that exactly one message can be demanded of each; messages from
    // earlier rows would add up.
    machine_.GuestErrors().Clear();
    EFI_PEI_FILE_HANDLE file = c.start;
    EXPECT_EQ(OnModuleStack([&] { return FfsFindNextFile(0xFF, c.volume, &file); }), EFI_INVALID_PARAMETER) << c.what;
    EXPECT_EQ(machine_.GuestErrors().Messages().size(), 1u) << c.what;
  }
  // A null output pointer is refused in both searches even when the other arguments are valid.
  EXPECT_EQ(OnModuleStack([&] { return FfsFindNextFile(0xFF, images[0].Handle(), nullptr); }), EFI_INVALID_PARAMETER);
  EXPECT_EQ(OnModuleStack([] { return FfsFindNextVolume(0, nullptr); }), EFI_INVALID_PARAMETER);
}

// ---- The module volume record ----

class ModuleVolumeRecord : public CallbackFixture {};

TEST_F(ModuleVolumeRecord, DefaultBoardRecordHoldsTheModulesVolume) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const std::vector<FirmwareVolumeImage> volumes = platform::BuildVolumeImages(board.volumes);
  ASSERT_EQ(platform::PublishVolumes(core_, volumes, board.moduleVolume), EFI_SUCCESS);
  // Running the boot flow is what makes the module leave the HOB read below, so the volumes have
  // to be published first.
  ASSERT_EQ(OnModuleStack([&] { return BootFlow(core_.ServicesLocation()); }), EFI_SUCCESS);

  const EFI_HOB_GUID_TYPE* hob = core_.FindGuidHob(ModuleVolumeRecordGuid);
  ASSERT_NE(hob, nullptr);
  uint32_t record = 0;
  std::memcpy(&record, platform::GuidHobData(hob), sizeof(record));
  // The HOB's data is a 32-bit address, and it points at the core's own record of the volume, not
  // at the volume image.
  EXPECT_EQ(record, reinterpret_cast<uintptr_t>(&core_.Volume(board.moduleVolume)));
  uint32_t header = 0, handle = 0;
  std::memcpy(&header, reinterpret_cast<const void*>(record), sizeof(header));
  std::memcpy(&handle, reinterpret_cast<const void*>(record + 8), sizeof(handle));
  // The words at +0 and +8 of the core's record, header and handle, hold the same address, since a
  // volume's handle is its header.
  EXPECT_EQ(header, handle);

  // The volume at +8 is the one that holds the module's own file.
  EFI_PEI_FILE_HANDLE file = nullptr;
  ASSERT_EQ(OnModuleStack([&] {
              return FfsFindNextFile(EFI_FV_FILETYPE_PEIM, reinterpret_cast<EFI_PEI_FV_HANDLE>(handle), &file);
            }),
            EFI_SUCCESS);
  EXPECT_TRUE(NameIs(file, platform::DefaultModuleFileGuid));
}

TEST_F(ModuleVolumeRecord, FollowsTheVolumeTheBoardNames) {
  // Two volumes without files come first, so a module that took the first volume, or one at a
  // fixed low index, would record the wrong handle.
  BoardVolume empty;
  BoardVolume holder;
  holder.files = {File(Peim, EFI_FV_FILETYPE_PEIM, 8)};
  const std::vector<FirmwareVolumeImage> volumes = platform::BuildVolumeImages({empty, empty, holder});
  ASSERT_EQ(platform::PublishVolumes(core_, volumes, 2), EFI_SUCCESS);
  ASSERT_EQ(OnModuleStack([&] { return BootFlow(core_.ServicesLocation()); }), EFI_SUCCESS);
  uint32_t record = 0;
  std::memcpy(&record, platform::GuidHobData(core_.FindGuidHob(ModuleVolumeRecordGuid)), sizeof(record));
  uint32_t handle = 0;
  std::memcpy(&handle, reinterpret_cast<const void*>(record + 8), sizeof(handle));
  // Compares with the image at index 2, the one named in PublishVolumes, to show that the record
  // follows that argument.
  EXPECT_EQ(handle, reinterpret_cast<uintptr_t>(volumes[2].Handle()));
}

}  // namespace
