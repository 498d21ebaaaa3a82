// The PEI core's firmware-volume PPI and the section walk under it, over volumes built as the
// boot runner builds them. Section bytes are laid out by hand where the walk's limits are tested,
// so that the builder's own choices cannot hide a fault of the walk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/pi/extract_handler_registry.h"
#include "platform/firmware/file_sections.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/firmware_volume_ppi.h"
#include "platform/firmware/volume_services.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "platform/pei/ppi_database.h"

namespace platform {
namespace {

constexpr EFI_GUID Logo = MakeGuid("C1000000-0000-4000-8000-000000000001");
constexpr EFI_GUID Nested = MakeGuid("C2000000-0000-4000-8000-000000000002");
constexpr EFI_GUID Code = MakeGuid("C3000000-0000-4000-8000-000000000003");
// In neither of the fixture's volumes: it serves as the name that is not found, and later as the
// file of a volume added at run time.
constexpr EFI_GUID Elsewhere = MakeGuid("C4000000-0000-4000-8000-000000000004");
// Names the encoding in the GUID-defined sections that Guided builds; it is not a file name.
constexpr EFI_GUID Wrapper = MakeGuid("D0000000-0000-4000-8000-00000000000D");

// Counts up from first, wrapping at 256. Tests give each section its own start value, so the first
// data byte tells which section was found.
std::vector<uint8_t> Pattern(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// A section as a build tool writes it: the 4-byte header, or the 8-byte one when large is asked.
std::vector<uint8_t> Section(uint8_t type, const std::vector<uint8_t>& data, bool large = false) {
  // The size field counts the header too: 5 data bytes give 9 in the short form and 13 in the
  // large one.
  const uint32_t size = static_cast<uint32_t>(data.size() + (large ? 8 : 4));
  std::vector<uint8_t> bytes;
  if (large) {
    // A 24-bit size of all ones marks the large form; the real size follows the type byte as four
    // little-endian bytes.
    bytes = {0xFF, 0xFF, 0xFF, type};
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
  } else {
    bytes = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16), type};
  }
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

// Pads before the new section and not after it, so the data ends exactly with the last section's
// bytes. Section sizes do not include the padding: a 9-byte section keeps size 9 and the next one
// starts at 12.
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& section) {
  while (to.size() % 4 != 0) to.push_back(0);
  to.insert(to.end(), section.begin(), section.end());
}

// A GUID-defined section around inner sections, with or without the processing-required bit.
std::vector<uint8_t> Guided(const std::vector<uint8_t>& inner, bool processingRequired) {
  // The GUID takes 16 bytes, then DataOffset and the attributes take 2 each. DataOffset counts
  // from the start of the section, so the content begins at 4 + 20 = 24.
  std::vector<uint8_t> fields(20);
  std::memcpy(fields.data(), &Wrapper, 16);
  fields[16] = 24;  // DataOffset: header and fields
  fields[18] = processingRequired ? 1 : 0;
  fields.insert(fields.end(), inner.begin(), inner.end());
  return Section(EFI_SECTION_GUID_DEFINED, fields);
}

// A large section sits between two short ones, so the walk has to change header form twice and
// align each time.
TEST(FileSections, WalkFindsBothHeaderFormsOnFourByteBoundaries) {
  std::vector<uint8_t> data = Section(EFI_SECTION_RAW, Pattern(5, 1));
  Append(data, Section(EFI_SECTION_PE32, Pattern(7, 2), true));
  Append(data, Section(EFI_SECTION_RAW, Pattern(3, 3)));
  const auto sections = SectionsOf(data);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].offset, 0u);
  EXPECT_EQ(sections[1].offset, 12u) << "9 bytes, padded to 12";
  EXPECT_EQ(sections[1].headerSize, 8u);
  // The size includes the 8-byte header, 8 + 7 = 15. The section ends at 12 + 15 = 27, so the
  // third one starts at 28.
  EXPECT_EQ(sections[1].size, 15u);
  EXPECT_EQ(sections[1].data.size(), 7u);
  EXPECT_EQ(sections[1].data[0], 2);
  EXPECT_EQ(sections[2].offset, 28u);
  EXPECT_EQ(sections[2].data[2], 5);
}

// A sound section is followed by a damaged one. The walk must keep the first and stop at the
// second, since without a usable size there is no next position to go to.
TEST(FileSections, DamagedSectionsEndTheWalkWithoutReadingPastTheData) {
  struct Case {
    const char* what;
    // The bytes placed after the sound section; some are shorter than the header they claim to
    // have.
    std::vector<uint8_t> second;
  };
  // The last case also guards the arithmetic: the second section starts at 8, and 8 + 0xFFFFFFFF
  // wraps to 7 in 32 bits, which would pass a plain end-of-data comparison.
  const std::vector<Case> cases = {
      {"size below its header", {3, 0, 0, EFI_SECTION_RAW}},
      {"size 0", {0, 0, 0, EFI_SECTION_RAW}},
      {"size past the data", {0x40, 0, 0, EFI_SECTION_RAW, 1, 2}},
      {"large form cut short", {0xFF, 0xFF, 0xFF, EFI_SECTION_RAW, 8}},
      {"large size below 8", {0xFF, 0xFF, 0xFF, EFI_SECTION_RAW, 7, 0, 0, 0}},
      {"large size past the data", {0xFF, 0xFF, 0xFF, EFI_SECTION_RAW, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    // 4 header bytes and 4 data bytes end on a boundary, so Append adds no padding and the damaged
    // header starts at offset 8.
    std::vector<uint8_t> data = Section(EFI_SECTION_RAW, Pattern(4, 0));
    Append(data, c.second);
    // A copy of exactly that length, so that AddressSanitizer sees a read past it.
    const std::vector<uint8_t> exact(data);
    const auto sections = SectionsOf(exact);
    EXPECT_EQ(sections.size(), 1u) << c.what;
    EXPECT_FALSE(FindSection(exact, EFI_SECTION_PE32)) << c.what;
  }
}

// The search descends into a guided section only when its processing-required bit is clear.
// Instances are counted across both levels, and found offsets refer to the outermost data.
TEST(FileSections, SearchEntersGuidedSectionsThatNeedNoProcessing) {
  std::vector<uint8_t> inner = Section(EFI_SECTION_PE32, Pattern(6, 0x10));
  Append(inner, Section(EFI_SECTION_RAW, Pattern(2, 0x20)));
  std::vector<uint8_t> data = Section(EFI_SECTION_RAW, Pattern(3, 0x30));
  Append(data, Guided(inner, false));
  Append(data, Section(EFI_SECTION_RAW, Pattern(4, 0x40)));

  const auto pe32 = FindSection(data, EFI_SECTION_PE32);
  ASSERT_TRUE(pe32);
  EXPECT_EQ(pe32->data[0], 0x10);
  // The first raw section takes 4 + 3 = 7 bytes, padded to 8; the guided header adds 24 before the
  // PE32 section.
  EXPECT_EQ(pe32->offset, 8u + 24u) << "offset from the start of the file's data";
  // Raw sections in depth-first order: outer, inner, outer.
  const uint8_t firstBytes[] = {0x30, 0x20, 0x40};
  for (uint32_t instance = 0; instance < 3; ++instance) {
    const auto raw = FindSection(data, EFI_SECTION_RAW, instance);
    ASSERT_TRUE(raw) << instance;
    EXPECT_EQ(raw->data[0], firstBytes[instance]) << instance;
  }
  EXPECT_FALSE(FindSection(data, EFI_SECTION_RAW, 3));

  std::vector<uint8_t> sealed = Guided(inner, true);
  EXPECT_FALSE(FindSection(sealed, EFI_SECTION_PE32)) << "an encoded section is not looked into";
  EXPECT_TRUE(FindSection(sealed, EFI_SECTION_GUID_DEFINED));
}

// The guided section is 32 bytes long: 24 of header and fields, then an 8-byte raw section.
// Offsets 0 and 23 point into the fields and 200 lies past the end, so none of them marks usable
// content.
TEST(FileSections, GuidedSectionWithDataOffsetOutsideItHasNoContent) {
  for (const uint16_t dataOffset : {uint16_t{0}, uint16_t{23}, uint16_t{200}}) {
    std::vector<uint8_t> bytes = Guided(Section(EFI_SECTION_RAW, Pattern(4, 0)), false);
    // DataOffset follows the 4-byte header and the 16-byte GUID, hence bytes 20 and 21.
    bytes[20] = static_cast<uint8_t>(dataOffset);
    bytes[21] = static_cast<uint8_t>(dataOffset >> 8);
    const auto sections = SectionsOf(bytes);
    // The section itself is still listed, because its own size is sound; only its content is
    // refused.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_FALSE(GuidedSectionOf(sections[0], bytes)) << dataOffset;
    EXPECT_FALSE(FindSection(bytes, EFI_SECTION_RAW)) << dataOffset;
  }
}

// Publishes two volumes to a PEI core and calls the PPI through its interface pointer. Members are
// initialised in declaration order, so the machine, its active scope and the core must come before
// the PPI, and the PPI before the pointer taken from it. Handles point into the images, which must
// stay in place while a test uses them.
class VolumePpi : public ::testing::Test {
 protected:
  VolumePpi() {
    BoardVolume first;
    BoardFile logo{Logo, EFI_FV_FILETYPE_FREEFORM, {}};
    logo.sections = {{EFI_SECTION_RAW, {}, 0, Pattern(70, 0x42)}};
    BoardFile code{Code, EFI_FV_FILETYPE_PEIM, {}};
    code.sections = {{EFI_SECTION_PE32, {}, 0, Pattern(16, 0)}};
    // The PEIM comes first although logo is built first; the walk by type expects this file order.
    first.files = {code, logo};
    BoardVolume second;
    BoardFile nested{Nested, EFI_FV_FILETYPE_FREEFORM, {}};
    // The raw section is deliberately not the first, so a search that ignored the type would
    // return the wrong data.
    nested.sections = {{EFI_SECTION_USER_INTERFACE, {}, 0, Pattern(4, 0)},
                       {EFI_SECTION_RAW, {}, 0, Pattern(9, 0x90)}};
    second.files = {nested};
    images = BuildVolumeImages({first, second});
    // An expectation because GoogleTest's fatal assertions cannot be used in a constructor.
    EXPECT_EQ(PublishVolumes(core, images, 0), EFI_SUCCESS);
  }

  EFI_PEI_FV_HANDLE Volume(size_t i) const { return images[i].Handle(); }

  Machine machine;
  ActiveMachineScope active{machine};
  PeiCore core{machine};
  std::vector<FirmwareVolumeImage> images;
  FirmwareVolumePpi ppi{core};
  const EFI_PEI_FIRMWARE_VOLUME_PPI* p = ppi.Interface();
};

// The other tests call through p directly, so this is the one that needs Install.
TEST_F(VolumePpi, IsInstalledUnderTheFileSystemGuid) {
  ASSERT_EQ(ppi.Install(), EFI_SUCCESS);
  EXPECT_EQ(core.FindPpi(EFI_FIRMWARE_FILE_SYSTEM2_GUID), p);
}

// The volume argument works both ways: a handle limits the search to that volume, while null
// searches all of them and receives the one that held the file.
TEST_F(VolumePpi, FindFileByNameSearchesOneVolumeOrEveryVolume) {
  EFI_PEI_FV_HANDLE volume = Volume(0);
  EFI_PEI_FILE_HANDLE file = nullptr;
  ASSERT_EQ(p->FindFileByName(p, &Logo, &volume, &file), EFI_SUCCESS);
  // A file handle is the address of the file's header, which begins with the 16-byte name.
  EXPECT_EQ(std::memcmp(file, &Logo, 16), 0);
  EXPECT_EQ(volume, Volume(0));

  // Any non-null start value will do: it shows that a failed search stores null instead of leaving
  // the old handle.
  file = reinterpret_cast<EFI_PEI_FILE_HANDLE>(1);
  EXPECT_EQ(p->FindFileByName(p, &Nested, &volume, &file), EFI_NOT_FOUND) << "not in volume 0";
  EXPECT_EQ(file, nullptr);

  volume = nullptr;
  ASSERT_EQ(p->FindFileByName(p, &Nested, &volume, &file), EFI_SUCCESS);
  EXPECT_EQ(volume, Volume(1)) << "the volume that holds it is stored";
  volume = nullptr;
  EXPECT_EQ(p->FindFileByName(p, &Elsewhere, &volume, &file), EFI_NOT_FOUND);
  EXPECT_EQ(volume, nullptr);
}

// The buffer starts after the 24-byte file header and spans the sections with their headers, here
// 4 + 70 = 74 bytes.
TEST_F(VolumePpi, FileInfoPointsAtTheFirstSectionHeader) {
  EFI_PEI_FV_HANDLE volume = Volume(0);
  EFI_PEI_FILE_HANDLE file = nullptr;
  ASSERT_EQ(p->FindFileByName(p, &Logo, &volume, &file), EFI_SUCCESS);
  EFI_FV_FILE_INFO info{};
  ASSERT_EQ(p->GetFileInfo(p, file, &info), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(&info.FileName, &Logo, 16), 0);
  EXPECT_EQ(info.FileType, EFI_FV_FILETYPE_FREEFORM);
  EXPECT_EQ(info.Buffer, static_cast<uint8_t*>(file) + 24);
  EXPECT_EQ(info.BufferSize, 74u) << "one raw section of 70 data bytes";
  const auto* section = static_cast<const uint8_t*>(info.Buffer);
  EXPECT_EQ(section[0] | (section[1] << 8) | (section[2] << 16), 74);
  EXPECT_EQ(section[3], EFI_SECTION_RAW);
  EXPECT_NE(info.FileAttributes & EFI_FV_FILE_ATTRIB_MEMORY_MAPPED, 0u);

  EFI_FV_FILE_INFO2 info2{};
  // A start value other than 0, so the 0 found afterwards must have been stored by the call.
  info2.AuthenticationStatus = 7;
  ASSERT_EQ(p->GetFileInfo2(p, file, &info2), EFI_SUCCESS);
  EXPECT_EQ(info2.Buffer, info.Buffer);
  EXPECT_EQ(info2.AuthenticationStatus, 0u);
}

TEST_F(VolumePpi, SectionSearchGivesTheDataAfterTheHeader) {
  EFI_PEI_FV_HANDLE volume = Volume(1);
  EFI_PEI_FILE_HANDLE file = nullptr;
  ASSERT_EQ(p->FindFileByName(p, &Nested, &volume, &file), EFI_SUCCESS);
  void* data = nullptr;
  ASSERT_EQ(p->FindSectionByType(p, EFI_SECTION_RAW, file, &data), EFI_SUCCESS);
  EXPECT_EQ(static_cast<uint8_t*>(data)[0], 0x90);
  EXPECT_EQ(data, static_cast<uint8_t*>(file) + 24 + 8 + 4) << "after the 8-byte name section, 4-byte header";
  EXPECT_EQ(p->FindSectionByType(p, EFI_SECTION_PE32, file, &data), EFI_NOT_FOUND);

  uint32_t authentication = 9;
  // Instances count from 0, so this asks for a second raw section, which the file does not have.
  EXPECT_EQ(p->FindSectionByType2(p, EFI_SECTION_RAW, 1, file, &data, &authentication), EFI_NOT_FOUND);
  ASSERT_EQ(p->FindSectionByType2(p, EFI_SECTION_USER_INTERFACE, 0, file, &data, &authentication), EFI_SUCCESS);
  EXPECT_EQ(authentication, 0u);
}

// The file handle carries the position: null starts at the volume's first file, and each call
// moves on from the file it is given.
TEST_F(VolumePpi, FindFileByTypeWalksOneVolumeInOrder) {
  EFI_PEI_FILE_HANDLE file = nullptr;
  std::vector<uint8_t> types;
  // The guard ends the loop after eight rounds, so a search that kept returning the same file
  // would fail the test rather than hang it.
  for (int guard = 0; guard < 8 && p->FindFileByType(p, EFI_FV_FILETYPE_ALL, Volume(0), &file) == EFI_SUCCESS; ++guard)
    types.push_back(static_cast<EFI_FFS_FILE_HEADER*>(file)->Type);
  EXPECT_EQ(types, (std::vector<uint8_t>{EFI_FV_FILETYPE_PEIM, EFI_FV_FILETYPE_FREEFORM}));
  // The failing call at the end stored null, which is why the next search starts from the
  // beginning again.
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(p->FindFileByType(p, EFI_FV_FILETYPE_FREEFORM, Volume(0), &file), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(file, &Logo, 16), 0);
}

// The second volume is queried, so an answer that described the first one would show.
TEST_F(VolumePpi, VolumeInfoDescribesTheHeader) {
  EFI_FV_INFO info{};
  ASSERT_EQ(p->GetVolumeInfo(p, Volume(1), &info), EFI_SUCCESS);
  EXPECT_TRUE(SameGuid(info.FvFormat, EFI_FIRMWARE_FILE_SYSTEM2_GUID));
  EXPECT_EQ(info.FvStart, Volume(1));
  EXPECT_EQ(info.FvSize, images[1].Size());
  EXPECT_EQ(info.FvAttributes, images[1].Header()->Attributes);
}

// A volume handed over at run time must become searchable like the published ones, and bytes
// without a volume header must be turned away.
TEST_F(VolumePpi, ProcessVolumeAddsAVolumeOfItsFileSystem) {
  EFI_PEI_FV_HANDLE volume = nullptr;
  std::vector<uint8_t> garbage(0x1000, 0xFF);
  EXPECT_EQ(p->ProcessVolume(p, garbage.data(), garbage.size(), &volume), EFI_VOLUME_CORRUPTED);

  BoardVolume extra;
  extra.files = {{Elsewhere, EFI_FV_FILETYPE_RAW, {{EFI_SECTION_RAW, {}, 0, Pattern(3, 0)}}}};
  const auto added = BuildVolumeImages({extra});
  ASSERT_EQ(p->ProcessVolume(p, const_cast<uint8_t*>(added[0].Data()), added[0].Size(), &volume), EFI_SUCCESS);
  EXPECT_EQ(volume, added[0].Handle());
  EFI_PEI_FILE_HANDLE file = nullptr;
  // Null makes the search cover all volumes, the new one included; the handle stored by
  // ProcessVolume would have limited it to that volume.
  volume = nullptr;
  ASSERT_EQ(p->FindFileByName(p, &Elsewhere, &volume, &file), EFI_SUCCESS);
  EXPECT_EQ(volume, added[0].Handle());
}

// Each bad argument must give EFI_INVALID_PARAMETER and also leave one guest error, so a module's
// mistake is visible even if it ignores the status.
TEST_F(VolumePpi, CallerMistakesAreRefusedAndReported) {
  EFI_PEI_FV_HANDLE volume = Volume(0);
  EFI_PEI_FILE_HANDLE file = nullptr;
  ASSERT_EQ(p->FindFileByName(p, &Logo, &volume, &file), EFI_SUCCESS);
  uint8_t notAVolume[0x100] = {};
  EFI_PEI_FV_HANDLE bogus = notAVolume;
  void* data = nullptr;
  EFI_FV_FILE_INFO info{};
  // Taken after the setup, so only the mistakes below are counted: eight calls, eight messages.
  const size_t errorsBefore = machine.GuestErrors().Messages().size();
  EXPECT_EQ(p->FindFileByName(p, nullptr, &volume, &file), EFI_INVALID_PARAMETER);
  EXPECT_EQ(p->FindFileByName(p, &Logo, &bogus, &file), EFI_INVALID_PARAMETER);
  EXPECT_EQ(p->FindFileByType(p, 0, bogus, &file), EFI_INVALID_PARAMETER);
  EXPECT_EQ(p->GetFileInfo(p, notAVolume, &info), EFI_INVALID_PARAMETER);
  // The address lies within a real volume but is not the start of a file, so a range check alone
  // would accept it.
  EXPECT_EQ(p->GetFileInfo(p, static_cast<uint8_t*>(file) + 8, &info), EFI_INVALID_PARAMETER) << "inside a file";
  EXPECT_EQ(p->GetFileInfo(p, file, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(p->FindSectionByType(p, EFI_SECTION_RAW, file, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(p->FindSectionByType(p, EFI_SECTION_RAW, nullptr, &data), EFI_INVALID_PARAMETER);
  EXPECT_EQ(machine.GuestErrors().Messages().size(), errorsBefore + 8);

  // Another PPI with the same members: the stand-in looks past the interface for its own mark,
  // so the copy carries zeros there.
  struct {
    EFI_PEI_FIRMWARE_VOLUME_PPI ppi;
    // Gives the check for the mark defined bytes to read; without it the check would read past the
    // end of the copy.
    uint32_t after[2];
  } copy{*p, {0, 0}};
  EXPECT_EQ(copy.ppi.FindSectionByType(&copy.ppi, EFI_SECTION_RAW, file, &data), EFI_INVALID_PARAMETER)
      << "a PPI that is not this one";
  EXPECT_EQ(ppi.Calls().back().status, EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace platform
