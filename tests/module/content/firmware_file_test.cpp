// ReadFirmwareFile through the PEI core's firmware-volume PPI and the module volume record, over
// volumes built as the boot runner builds them; a hand-made PPI stands in where a file's first
// section has to be malformed in ways the core's own walk would not hand out.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "module/content/firmware_file.h"
#include "module/pi/guids.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/firmware_volume_ppi.h"
#include "platform/firmware/volume_services.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

using platform::BoardFile;
using platform::BoardVolume;

// The names differ from their first byte on, so FileIn cannot mistake one file for another.
// Missing is put in no volume.
constexpr EFI_GUID Data = MakeGuid("C1000000-0000-4000-8000-000000000001");
constexpr EFI_GUID NamedFirst = MakeGuid("C2000000-0000-4000-8000-000000000002");
constexpr EFI_GUID Code = MakeGuid("C3000000-0000-4000-8000-000000000003");
constexpr EFI_GUID Elsewhere = MakeGuid("C4000000-0000-4000-8000-000000000004");
constexpr EFI_GUID Large = MakeGuid("C5000000-0000-4000-8000-000000000005");
constexpr EFI_GUID Missing = MakeGuid("C6000000-0000-4000-8000-000000000006");

// Values count up from first and wrap after 0xFF, so a payload read from a wrong offset does not
// compare equal.
std::vector<uint8_t> Pattern(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// Finds the file's header in the volume image by its name.
uint8_t* FileIn(const platform::FirmwareVolumeImage& image, const EFI_GUID& name) {
  // The const is cast away because the fixture patches one file inside the finished image.
  auto* bytes = const_cast<uint8_t*>(image.Data());
  // Files start on 8-byte boundaries and the name is the first field of their header, so a match
  // is also the header's address. The bound keeps the comparison inside the image.
  for (uint32_t at = 0; at + sizeof(EFI_GUID) <= image.Size(); at += 8)
    if (std::memcmp(bytes + at, &name, sizeof(EFI_GUID)) == 0) return bytes + at;
  return nullptr;
}

class FirmwareFileTest : public ::testing::Test {
 protected:
  FirmwareFileTest() {
    BoardVolume module;
    BoardFile data{Data, EFI_FV_FILETYPE_FREEFORM, {}};
    data.sections = {{EFI_SECTION_RAW, {}, 0, Pattern(70, 0x42)}};
    BoardFile namedFirst{NamedFirst, EFI_FV_FILETYPE_FREEFORM, {}};
    // The raw section comes second here. ReadFirmwareFile wants a file that has a raw section, yet
    // returns the payload of the first section, whatever its type; this file tells the two apart.
    namedFirst.sections = {{EFI_SECTION_USER_INTERFACE, {}, 0, Pattern(6, 0x10)},
                           {EFI_SECTION_RAW, {}, 0, Pattern(9, 0x90)}};
    BoardFile code{Code, EFI_FV_FILETYPE_PEIM, {}};
    // With no raw section at all, this file has to come out as not found.
    code.sections = {{EFI_SECTION_PE32, {}, 0, Pattern(16, 0)}};
    // Room for the large header form, made by hand below: 4 bytes that become the 32-bit size.
    BoardFile large{Large, EFI_FV_FILETYPE_FREEFORM, {}};
    // The section is 4 + 24 = 28 bytes long. In the large form the same 28 bytes are an 8-byte
    // header and 20 bytes of payload, which then starts at 0x64.
    large.sections = {{EFI_SECTION_RAW, {}, 0, Pattern(4 + 20, 0x60)}};
    module.files = {code, data, namedFirst, large};
    BoardVolume other;
    BoardFile elsewhere{Elsewhere, EFI_FV_FILETYPE_FREEFORM, {}};
    elsewhere.sections = {{EFI_SECTION_RAW, {}, 0, Pattern(8, 0)}};
    other.files = {elsewhere};
    // Index 0 is the module's own volume and index 1 the other one; the tests rely on that order.
    images = platform::BuildVolumeImages({module, other});
    // The header is rewritten before the volumes are published, so the core sees the file in its
    // final form with a valid checksum.
    MakeLargeHeader(FileIn(images[0], Large));
    EXPECT_EQ(platform::PublishVolumes(core, images, 0), EFI_SUCCESS);
  }

  // The file's one section rewritten in the 8-byte header form (FF FF FF, type, 32-bit size), the
  // section's length unchanged, and the file's data checksum made good again.
  static void MakeLargeHeader(uint8_t* file) {
    const uint32_t fileSize = file[0x14] | (file[0x15] << 8) | (file[0x16] << 16);
    uint8_t* section = file + sizeof(EFI_FFS_FILE_HEADER);
    // The size has to be read before the next line overwrites its three bytes with FF.
    const uint32_t sectionSize = section[0] | (section[1] << 8) | (section[2] << 16);
    section[0] = section[1] = section[2] = 0xFF;
    std::memcpy(section + 4, &sectionSize, 4);
    // The uint8_t start value makes the sum wrap at 256. It covers the file's contents without the
    // header.
    const uint8_t sum = std::accumulate(file + sizeof(EFI_FFS_FILE_HEADER), file + fileSize, uint8_t{0});
    // Contents and checksum must add up to 0 modulo 256: a sum of 0x30 gives 0xD0, and a sum of 0
    // gives 0x100, which the cast turns into 0. The header checksum counts this byte as zero and
    // so stays valid.
    file[0x11] = static_cast<uint8_t>(0x100 - sum);
  }

  void InstallPpi() { ASSERT_EQ(ppi.Install(), EFI_SUCCESS); }
  // The record's data is one 32-bit value, the address of the core's record for a volume. Taking
  // the value as a parameter lets tests name another volume.
  void PublishRecord(uint32_t value) {
    ASSERT_NE(core.AddGuidHob(ModuleVolumeRecordGuid, std::span<const uint8_t>(
                                                          reinterpret_cast<const uint8_t*>(&value), sizeof(value))),
              nullptr);
  }
  void PublishModuleRecord() {
    PublishRecord(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&core.Volume(0))));
  }

  struct Read {
    EFI_STATUS status;
    void* data;
    uint32_t size;
  };
  Read ReadFile(const EFI_GUID& name) {
    // The start values are recognisable, so a test can tell an output left alone from one set to
    // null or zero.
    Read r{0, reinterpret_cast<void*>(0x1234), 0x5678};
    r.status = ReadFirmwareFile(name, &r.data, &r.size);
    return r;
  }

  platform::Machine machine;
  platform::ActiveMachineScope active{machine};
  platform::PeiCore core{machine};
  // The published volumes lie in these buffers, and the tests compare returned pointers with
  // addresses in them, so the vector must stay unchanged after the constructor.
  std::vector<platform::FirmwareVolumeImage> images;
  platform::FirmwareVolumePpi ppi{core};
};

TEST_F(FirmwareFileTest, GivesThePayloadOfTheFirstSectionInEitherHeaderForm) {
  InstallPpi();
  PublishModuleRecord();
  struct Case {
    const char* label;
    EFI_GUID name;
    uint32_t headerSize;
    std::vector<uint8_t> payload;
  };
  const Case cases[] = {
      {"4-byte header", Data, 4, Pattern(70, 0x42)},
      {"first section not the raw one", NamedFirst, 4, Pattern(6, 0x10)},
      {"8-byte header", Large, 8, Pattern(20, 0x64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Read r = ReadFile(c.name);
    ASSERT_EQ(r.status, EFI_SUCCESS);
    // The result points into the volume image, not to a copy: 24 bytes of file header plus the
    // section header, so 28 bytes past the file's start in the normal form and 32 in the large
    // one.
    EXPECT_EQ(r.data, FileIn(images[0], c.name) + sizeof(EFI_FFS_FILE_HEADER) + c.headerSize);
    ASSERT_EQ(r.size, c.payload.size());
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(r.data), static_cast<uint8_t*>(r.data) + r.size), c.payload);
  }
}

TEST_F(FirmwareFileTest, EveryMissingPieceIsNotFoundWithTheOutputsUntouched) {
  struct Case {
    const char* label;
    bool ppi;
    bool record;
    uint32_t recordValue;  // 1: the module's volume record
    EFI_GUID name;
  };
  // Each row takes away or spoils one thing that a successful read needs and leaves the rest in
  // place.
  const Case cases[] = {
      {"no firmware-volume PPI", false, true, 1, Data},
      {"no module volume record", true, false, 1, Data},
      {"a record that names no core record", true, true, 0, Data},
      {"no such file", true, true, 1, Missing},
      {"a file of another volume", true, true, 1, Elsewhere},
      {"no raw section", true, true, 1, Code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::Machine m;
    platform::ActiveMachineScope scope{m};
    // Each case gets its own machine and core, because a PPI or record from an earlier row would
    // supply the piece this row leaves out.
    platform::PeiCore fresh{m};
    ASSERT_EQ(platform::PublishVolumes(fresh, images, 0), EFI_SUCCESS);
    platform::FirmwareVolumePpi freshPpi{fresh};
    if (c.ppi) ASSERT_EQ(freshPpi.Install(), EFI_SUCCESS);
    if (c.record) {
      // The marker 1 is replaced here because the volume record's address is not known until this
      // case's core exists. Other values, such as 0, go into the record as they are.
      const uint32_t value =
          c.recordValue == 1 ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fresh.Volume(0))) : c.recordValue;
      fresh.AddGuidHob(ModuleVolumeRecordGuid, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&value), 4));
    }
    void* data = reinterpret_cast<void*>(0x1234);
    uint32_t size = 0x5678;
    EXPECT_EQ(ReadFirmwareFile(c.name, &data, &size), EFI_NOT_FOUND);
    EXPECT_EQ(data, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(size, 0x5678u);
  }
}

TEST_F(FirmwareFileTest, SearchesTheVolumeTheRecordNames) {
  InstallPpi();
  // The record of volume 1: its file is found there, and the module's own files are not.
  PublishRecord(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&core.Volume(1))));
  EXPECT_EQ(ReadFile(Elsewhere).status, EFI_SUCCESS);
  EXPECT_EQ(ReadFile(Data).status, EFI_NOT_FOUND);
}

// A volume PPI of another core that hands out a file whose first section is given here, so that
// sizes its own walk would never pass can reach the module.
struct HandMadePpi {
  EFI_PEI_FIRMWARE_VOLUME_PPI ppi{};
  // Static because the lambdas below become plain function pointers and cannot capture an object.
  // Each case has to fill it before reading.
  static inline std::vector<uint8_t> fileData;

  HandMadePpi() {
    // Every name is found, so the outcome depends on the section bytes alone.
    ppi.FindFileByName = [](const EFI_PEI_FIRMWARE_VOLUME_PPI*, const EFI_GUID*, EFI_PEI_FV_HANDLE*,
                            EFI_PEI_FILE_HANDLE* file) EFIAPI -> EFI_STATUS {
      *file = fileData.data();
      return EFI_SUCCESS;
    };
    // Points 4 bytes into the data on purpose: the module must take the first section from the
    // start of the file's buffer, not from the raw section found here.
    ppi.FindSectionByType = [](const EFI_PEI_FIRMWARE_VOLUME_PPI*, uint8_t, EFI_PEI_FILE_HANDLE,
                               void** section) EFIAPI -> EFI_STATUS {
      *section = fileData.data() + 4;
      return EFI_SUCCESS;
    };
    ppi.GetFileInfo = [](const EFI_PEI_FIRMWARE_VOLUME_PPI*, EFI_PEI_FILE_HANDLE, EFI_FV_FILE_INFO* info) EFIAPI
        -> EFI_STATUS {
      info->Buffer = fileData.data();
      // This size is the limit that the first section has to stay within; the buffer holds
      // sections alone, without a file header.
      info->BufferSize = static_cast<uint32_t>(fileData.size());
      return EFI_SUCCESS;
    };
  }
};

TEST_F(FirmwareFileTest, AFirstSectionThatLeavesItsFileIsNotFound) {
  HandMadePpi handMade;
  // Takes the place of the fixture's own PPI, which this test leaves uninstalled. The volume
  // record is still needed, although these functions ignore the volume.
  ASSERT_EQ(core.InstallPpi(EFI_FIRMWARE_FILE_SYSTEM2_GUID, &handMade.ppi), EFI_SUCCESS);
  PublishModuleRecord();
  struct Case {
    const char* label;
    std::vector<uint8_t> file;
    EFI_STATUS status;
    uint32_t size;
  };
  // The first row has size 12 in a 12-byte file and gives 12 - 4 = 8 payload bytes; 13 would run
  // one byte past the end. In the large form the size in bytes 4 to 7 counts the 8-byte header, so
  // 7 is too small, 8 is a valid empty payload and 0x01000000 is far past the file. With 5 bytes
  // the size field itself is cut off.
  const Case cases[] = {
      {"a section that fills the file", {12, 0, 0, 0x19, 1, 2, 3, 4, 5, 6, 7, 8}, EFI_SUCCESS, 8},
      {"a section larger than the file", {13, 0, 0, 0x19, 1, 2, 3, 4, 5, 6, 7, 8}, EFI_NOT_FOUND, 0},
      {"a size below the header", {3, 0, 0, 0x19, 0, 0, 0, 0}, EFI_NOT_FOUND, 0},
      {"a large form below its header", {0xFF, 0xFF, 0xFF, 0x19, 7, 0, 0, 0}, EFI_NOT_FOUND, 0},
      {"a large form past the file", {0xFF, 0xFF, 0xFF, 0x19, 0x00, 0x00, 0x00, 0x01}, EFI_NOT_FOUND, 0},
      {"a large form without room for its size", {0xFF, 0xFF, 0xFF, 0x19, 0}, EFI_NOT_FOUND, 0},
      {"a large form of exactly its header", {0xFF, 0xFF, 0xFF, 0x19, 8, 0, 0, 0}, EFI_SUCCESS, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HandMadePpi::fileData = c.file;
    const Read r = ReadFile(Data);
    EXPECT_EQ(r.status, c.status);
    if (c.status == EFI_SUCCESS) EXPECT_EQ(r.size, c.size);
    else EXPECT_EQ(r.size, 0x5678u);
  }
}

}  // namespace
