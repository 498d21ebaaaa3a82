// Firmware-volume images as the flash would hold them. The layout is checked by a walk written
// here from the PI field offsets (literal offsets, no use of the platform's reader), so that a
// fault shared by the builder and the reader cannot hide; the reader is then checked against
// images this test damages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/board/default_board.h"
#include "platform/board/default_volumes.h"
#include "platform/board/input_error.h"
#include "platform/firmware/firmware_volume_image.h"

namespace platform {
namespace {

// Builds volumes from board descriptions and checks the bytes from two sides. WalkIndependently
// reads an image by literal offsets, records an expectation for the rules it meets and returns the
// files and sections, which the layout tests compare with offsets worked out by hand. The reader
// tests copy the image of ThreeFiles, damage chosen bytes and compare what FirmwareVolumeReader
// lists or finds with the files that should survive. The addresses 0x48, 0x98 and 0xB0 in these
// tests follow from the section sizes in ThreeFiles, so a change there moves them.
constexpr EFI_GUID FileA = MakeGuid("11111111-2222-3333-4444-555555555555");
constexpr EFI_GUID FileB = MakeGuid("22222222-2222-3333-4444-555555555555");
constexpr EFI_GUID FileC = MakeGuid("33333333-2222-3333-4444-555555555555");
constexpr EFI_GUID LzmaSection = MakeGuid("EE4E5898-3914-4259-9D6E-DC7BD79403CF");

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
uint64_t U64(const uint8_t* p) { return U32(p) | (uint64_t{U32(p + 4)} << 32); }
// Compares with the structure as it lies in memory. On a little-endian host that is also the
// stored form: the first three GUID fields low byte first, then eight plain bytes.
bool SameBytes(const uint8_t* p, const EFI_GUID& guid) { return std::memcmp(p, &guid, 16) == 0; }

// Counts up from first and wraps at 256, so neighbouring bytes differ and data placed one byte off
// shows in a comparison. Bytes(5, 0x10) is 10 11 12 13 14; Bytes(0x101, 0x80) restarts at 0 after
// 0xFF and ends on 0x80 again.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

// What the test's own walk finds.
struct SeenSection {
  uint32_t offset;  // from the file start
  uint32_t size;
  uint8_t type;
};
struct SeenFile {
  uint32_t offset;  // from the volume start
  EFI_GUID name;
  uint8_t type;
  uint32_t size;
  std::vector<SeenSection> sections;
};

// Checks every rule an independent parser applies and returns the files it would list.
constexpr EFI_GUID Ffs2 = MakeGuid("8C8CE578-8A3D-4F1C-9935-896185C32DD3");
// A volume with a large-form section carries this GUID at 0x10 in place of Ffs2; the caller says
// which of the two it expects.
constexpr EFI_GUID Ffs3 = MakeGuid("5473C07A-3DCB-4DCA-BD6F-1E9689E7349A");

// Reads the header, then file by file, and inside a file section by section, moving on by the
// sizes stored in the image. The checks are EXPECT ones because a function that returns a value
// cannot use gtest's ASSERT. A broken rule is recorded and the walk goes on, so callers check the
// number of files before they index the result.
std::vector<SeenFile> WalkIndependently(std::span<const uint8_t> v, const EFI_GUID& fileSystem = Ffs2) {
  std::vector<SeenFile> files;
  EXPECT_GE(v.size(), 0x48u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v[i], 0) << "zero vector byte " << i;
  EXPECT_TRUE(SameBytes(&v[0x10], fileSystem)) << "file system";
  EXPECT_EQ(U64(&v[0x20]), v.size());
  EXPECT_EQ(U32(&v[0x28]), 0x4856465Fu);  // "_FVH"
  const uint32_t attributes = U32(&v[0x2C]);
  // With erase polarity 1 an erased bit reads 1. The checks below for 0xFF in free space and for
  // an inverted file state hold only under this attribute.
  EXPECT_NE(attributes & 0x800, 0u) << "erase polarity 1";
  const uint32_t headerLength = U16(&v[0x30]);
  // 0x38 bytes of fixed fields, one 8-byte block map entry and the 8-byte terminator make 0x48.
  EXPECT_EQ(headerLength, 0x48u);
  uint16_t sum = 0;
  // The stored checksum at 0x32 is one of the words added, so a right header sums to 0 modulo
  // 0x10000.
  for (uint32_t i = 0; i < headerLength; i += 2) sum = static_cast<uint16_t>(sum + U16(&v[i]));
  EXPECT_EQ(sum, 0) << "header checksum";
  EXPECT_EQ(U16(&v[0x34]), 0u) << "no extension header";
  EXPECT_EQ(v[0x37], 2) << "revision";
  EXPECT_EQ(uint64_t{U32(&v[0x38])} * U32(&v[0x3C]), v.size()) << "block map covers the volume";
  EXPECT_EQ(U32(&v[0x3C]), 0x1000u);
  EXPECT_EQ(U64(&v[0x40]), 0u) << "block map terminator";

  uint32_t at = headerLength;
  while (at + 24 <= v.size()) {
    const uint8_t* h = &v[at];
    bool erased = true;
    // The whole header is looked at, not just the name, since a pad file may have a name of 0xFF
    // bytes and is a file all the same.
    for (int i = 0; i < 24; ++i) erased = erased && h[i] == 0xFF;
    if (erased) break;
    EXPECT_EQ(at % 8, 0u) << "file at " << at;
    SeenFile file{at, {}, h[0x12], U24(&h[0x14]), {}};
    std::memcpy(&file.name, h, 16);
    // The three state bits are 0x01, 0x02 and 0x04, together 0x07; under erase polarity 1 they are
    // stored as 0xFF - 0x07 = 0xF8.
    EXPECT_EQ(h[0x17], 0xF8) << "state: construction, header valid, data valid, inverted";
    EXPECT_EQ(h[0x13] & 0x01, 0) << "no large file";
    // Bytes 0x11 and 0x17 stay out of the header sum: the first is the data checksum, the second
    // the state, which can change after the header is written.
    uint8_t headerSum = 0;
    for (int i = 0; i < 24; ++i)
      if (i != 0x11 && i != 0x17) headerSum = static_cast<uint8_t>(headerSum + h[i]);
    EXPECT_EQ(headerSum, 0) << "header checksum of the file at " << at;
    EXPECT_LE(at + file.size, v.size());
    // Starting from the stored data checksum makes the total 0 when the data is whole. A file
    // without attribute 0x40 has the fixed value 0xAA there instead.
    uint8_t dataSum = h[0x11];
    for (uint32_t i = 24; i < file.size; ++i) dataSum = static_cast<uint8_t>(dataSum + h[i]);
    if (h[0x13] & 0x40)
      EXPECT_EQ(dataSum, 0) << "data checksum";
    else
      EXPECT_EQ(h[0x11], 0xAA);

    uint32_t s = 24;
    while (s < file.size) {
      EXPECT_EQ(s % 4, 0u) << "section at " << s;
      // Size bytes FF FF FF: the large form, whose 32-bit size follows the type.
      const uint32_t size = U24(&h[s]) == 0xFFFFFF ? U32(&h[s + 4]) : U24(&h[s]);
      EXPECT_GE(size, 4u);
      // A size under 4 does not even cover the section header, and a size of 0 would keep the loop
      // on the same section for ever.
      if (size < 4) break;
      file.sections.push_back({s, size, h[s + 3]});
      s += size;
      if (s < file.size) {
        // Padding belongs only between sections. A 9-byte section at 24 ends at 33, bytes 33 to 35
        // must be 0 and the next section starts at 36. After the last section s stays unrounded
        // for the comparison with the file size.
        const uint32_t next = (s + 3) & ~3u;
        for (uint32_t p = s; p < next; ++p) EXPECT_EQ(h[p], 0) << "section padding";
        s = next;
      }
    }
    EXPECT_EQ(s, file.size) << "the last section ends the file";
    files.push_back(file);

    const uint32_t end = at + file.size;
    // File starts are rounded up to 8 from the volume start: 0x48 + 75 = 0x93 goes to 0x98. The
    // five bytes between belong to no file and stay 0xFF, unlike the zero padding between
    // sections.
    at = (end + 7) & ~7u;
    for (uint32_t p = end; p < at && p < v.size(); ++p) EXPECT_EQ(v[p], 0xFF) << "gap before the next file";
  }
  for (uint32_t p = at; p < v.size(); ++p)
    if (v[p] != 0xFF) {
      ADD_FAILURE() << "free space not erased at " << p;
      break;
    }
  return files;
}

// Gives three shapes of file: several sections with one GUID-defined, no section at all, and one
// section longer than 255 bytes, whose size needs a second byte. They land at 0x48, 0x98 and 0xB0,
// and the reader tests use the first two as literal addresses.
BoardVolume ThreeFiles() {
  BoardVolume volume;
  // Section sizes 4+5, 4+3, 24+7: the second and third sections need padding to a 4-byte start,
  // and the first file ends off an 8-byte boundary.
  volume.files.push_back({FileA, EFI_FV_FILETYPE_PEIM,
                          {{EFI_SECTION_PE32, {}, 0, Bytes(5, 0x10)},
                           {EFI_SECTION_RAW, {}, 0, Bytes(3, 0x20)},
                           {EFI_SECTION_GUID_DEFINED, LzmaSection, EFI_GUIDED_SECTION_PROCESSING_REQUIRED, Bytes(7, 0x30)}}});
  volume.files.push_back({FileB, EFI_FV_FILETYPE_RAW, {}});
  volume.files.push_back({FileC, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, Bytes(0x101, 0x80)}}});
  return volume;
}

TEST(FirmwareVolumeImage, LayoutFollowsThePiRules) {
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(ThreeFiles());
  // No size is stated and the last file ends at 0xB0 + 285 = 0x1CD, so one 0x1000 block is enough.
  EXPECT_EQ(image.Size(), 0x1000u) << "the fewest whole blocks";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Handle()) % 8, 0u);
  const std::vector<SeenFile> files = WalkIndependently(image.Bytes());
  ASSERT_EQ(files.size(), 3u);

  const SeenFile& a = files[0];
  EXPECT_TRUE(SameBytes(reinterpret_cast<const uint8_t*>(&a.name), FileA));
  EXPECT_EQ(a.offset, 0x48u);
  EXPECT_EQ(a.type, EFI_FV_FILETYPE_PEIM);
  ASSERT_EQ(a.sections.size(), 3u);
  EXPECT_EQ(a.sections[0].offset, 24u);
  EXPECT_EQ(a.sections[0].size, 9u);
  EXPECT_EQ(a.sections[0].type, EFI_SECTION_PE32);
  EXPECT_EQ(a.sections[1].offset, 36u);
  EXPECT_EQ(a.sections[1].size, 7u);
  EXPECT_EQ(a.sections[2].offset, 44u);
  EXPECT_EQ(a.sections[2].size, 31u);
  EXPECT_EQ(a.sections[2].type, EFI_SECTION_GUID_DEFINED);
  EXPECT_EQ(a.size, 75u);
  // A GUID-defined section has the 4-byte common header, the GUID at 4, the data offset at 20 and
  // the attributes at 22, so its payload begins at 24.
  const uint8_t* guided = image.Data() + a.offset + a.sections[2].offset;
  EXPECT_TRUE(SameBytes(guided + 4, LzmaSection));
  EXPECT_EQ(U16(guided + 20), 24u) << "data offset";
  EXPECT_EQ(U16(guided + 22), EFI_GUIDED_SECTION_PROCESSING_REQUIRED);
  EXPECT_EQ(guided[24], 0x30) << "payload right after the 24-byte header";
  EXPECT_EQ(std::memcmp(image.Data() + a.offset + 28, Bytes(5, 0x10).data(), 5), 0);

  EXPECT_EQ(files[1].offset, 0x98u) << "0x48 + 75, up to 8";
  EXPECT_EQ(files[1].size, 24u) << "a file without sections is its header";
  EXPECT_EQ(files[2].offset, 0xB0u);
  EXPECT_EQ(files[2].size, 24u + 4 + 0x101);
}

TEST(FirmwareVolumeImage, SectionsTakeTheLargeHeaderFormWhenAsked) {
  BoardVolume volume;
  BoardSection raw{EFI_SECTION_RAW, {}, 0, Bytes(5, 0x40)};
  raw.largeHeader = true;
  BoardSection guided{EFI_SECTION_GUID_DEFINED, LzmaSection, EFI_GUIDED_SECTION_PROCESSING_REQUIRED, Bytes(9, 0x50)};
  guided.largeHeader = true;
  // A normal section between the two shows that the form is chosen per section.
  volume.files.push_back({FileA, EFI_FV_FILETYPE_FREEFORM, {raw, {EFI_SECTION_RAW, {}, 0, Bytes(2, 0x60)}, guided}});
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(volume);
  // The large form is FFS3's: an FFS2 reader would take FF FF FF for a 16 MiB section.
  const std::vector<SeenFile> files = WalkIndependently(image.Bytes(), Ffs3);
  ASSERT_EQ(files.size(), 1u);
  // Expected layout: 8 + 5 bytes at 24, 4 + 2 bytes at 40 and 28 + 9 bytes at 48, which makes the
  // file 85 bytes long.
  ASSERT_EQ(files[0].sections.size(), 3u);
  const uint8_t* file = image.Data() + files[0].offset;

  const uint8_t* first = file + files[0].sections[0].offset;
  EXPECT_EQ(U24(first), 0xFFFFFFu);
  EXPECT_EQ(first[3], EFI_SECTION_RAW);
  EXPECT_EQ(U32(first + 4), 8u + 5) << "the 8-byte header and the data";
  EXPECT_EQ(std::memcmp(first + 8, Bytes(5, 0x40).data(), 5), 0);

  EXPECT_EQ(files[0].sections[1].offset, 24u + 16) << "13 bytes, up to 4";
  EXPECT_EQ(U24(file + files[0].sections[1].offset), 6u) << "the normal form";

  const uint8_t* last = file + files[0].sections[2].offset;
  EXPECT_EQ(U24(last), 0xFFFFFFu);
  EXPECT_EQ(last[3], EFI_SECTION_GUID_DEFINED);
  // The large GUID-defined header is 8 + 16 + 2 + 2 = 28 bytes against 24 in the normal form, so
  // the GUID and the fields behind it move by 4.
  EXPECT_EQ(U32(last + 4), 28u + 9);
  EXPECT_TRUE(SameBytes(last + 8, LzmaSection));
  EXPECT_EQ(U16(last + 0x18), 28u) << "data offset";
  EXPECT_EQ(U16(last + 0x1A), EFI_GUIDED_SECTION_PROCESSING_REQUIRED);
  EXPECT_EQ(std::memcmp(last + 28, Bytes(9, 0x50).data(), 9), 0);
  EXPECT_EQ(files[0].size, files[0].sections[2].offset + 37) << "the last section ends the file";
  EXPECT_TRUE(FirmwareVolumeReader::Open(image.Bytes())) << "the platform's reader takes FFS3 volumes";

  // Without a large section the same files make an FFS2 volume.
  volume.files[0].sections[0].largeHeader = false;
  volume.files[0].sections[2].largeHeader = false;
  EXPECT_EQ(WalkIndependently(FirmwareVolumeImage::Build(volume).Bytes(), Ffs2).size(), 1u);
}

TEST(FirmwareVolumeImage, DefaultVolumeHoldsTheModuleTheGraphicsFilesAndRoom) {
  BoardDescription board;
  StoreDefaultVolumes(board);
  ASSERT_EQ(board.volumes.size(), 1u);
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(board.volumes[0]);
  EXPECT_EQ(image.Size(), DefaultVolumeSize);
  const std::vector<SeenFile> files = WalkIndependently(image.Bytes());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_TRUE(SameBytes(reinterpret_cast<const uint8_t*>(&files[0].name), DefaultModuleFileGuid));
  EXPECT_EQ(files[0].type, EFI_FV_FILETYPE_PEIM);
  ASSERT_EQ(files[0].sections.size(), 3u);
  EXPECT_EQ(files[0].sections[0].type, EFI_SECTION_PE32);
  EXPECT_EQ(files[0].sections[1].type, EFI_SECTION_PEI_DEPEX);
  EXPECT_EQ(files[0].sections[2].type, EFI_SECTION_USER_INTERFACE);
  EXPECT_TRUE(SameBytes(reinterpret_cast<const uint8_t*>(&files[1].name), DefaultGraphicsDataFileGuid));
  EXPECT_TRUE(SameBytes(reinterpret_cast<const uint8_t*>(&files[2].name), LogoBmpFileGuid));
  // The graphics data file holds its raw section as it is; the logo file's is compressed into one
  // GUID-defined section.
  for (const auto& [i, type] : {std::pair{size_t{1}, EFI_SECTION_RAW}, std::pair{size_t{2}, EFI_SECTION_GUID_DEFINED}}) {
    EXPECT_EQ(files[i].type, EFI_FV_FILETYPE_FREEFORM);
    ASSERT_EQ(files[i].sections.size(), 1u);
    EXPECT_EQ(files[i].sections[0].type, type) << i;
  }
  // Free space counts from the end of the last file to the end of the volume and has to exceed 192
  // KiB.
  EXPECT_GT(DefaultVolumeSize - (files[2].offset + files[2].size), 0x30000u) << "room for later files";
}

TEST(FirmwareVolumeImage, VolumesTheFlashCannotHoldAreRefused) {
  struct Case {
    const char* what;
    BoardVolume volume;
  };
  BoardVolume twice = ThreeFiles();
  twice.files.push_back(twice.files[0]);
  BoardVolume tooSmall = ThreeFiles();
  // This data alone fills 0x1000 bytes, so with the headers and the other files the total passes
  // the single block stated below.
  tooSmall.files[2].sections[0].bytes.resize(0x1000);
  tooSmall.size = 0x1000;
  BoardVolume oddSize = ThreeFiles();
  oddSize.size = 0x1800;
  BoardVolume hugeSection;
  hugeSection.files.push_back({FileA, EFI_FV_FILETYPE_RAW, {{EFI_SECTION_RAW, {}, 0, std::vector<uint8_t>(0x1000000)}}});
  BoardVolume hugeLargeSection = hugeSection;
  // The 32-bit section size can hold this length, but the file around it still has a 24-bit size,
  // so the volume stays impossible.
  hugeLargeSection.files[0].sections[0].largeHeader = true;
  BoardVolume justTooBigFile;
  // 0xFFFFE4 data bytes give a section of 0xFFFFE8, which fits 24 bits, and a file of 0x1000000,
  // which is one too many.
  justTooBigFile.files.push_back({FileA, EFI_FV_FILETYPE_RAW, {{EFI_SECTION_RAW, {}, 0, std::vector<uint8_t>(0xFFFFFF - 24 - 4 + 1)}}});
  const Case cases[] = {{"a name twice", twice},
                        {"files past the size", tooSmall},
                        {"part of a block", oddSize},
                        {"a section past 24 bits", hugeSection},
                        {"a large-form section past the 24-bit file size", hugeLargeSection},
                        {"a file one byte past 24 bits", justTooBigFile}};
  for (const Case& c : cases) EXPECT_THROW((void)FirmwareVolumeImage::Build(c.volume), InputError) << c.what;

  // A bigger stated size is kept, the files fit and the rest is erased.
  BoardVolume roomy = tooSmall;
  roomy.size = 0x3000;
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(roomy);
  EXPECT_EQ(WalkIndependently(image.Bytes()).size(), 3u);
}

// ---- The reader ----

std::vector<uint8_t> Copy(const FirmwareVolumeImage& image) { return {image.Data(), image.Data() + image.Size()}; }

// A header field changed on purpose keeps a valid header checksum, so that the change itself is
// what the reader meets.
void Reseal(std::vector<uint8_t>& v) {
  // The old checksum has to be 0 while the words are added, or it would count towards the new one.
  v[0x32] = v[0x33] = 0;
  uint16_t sum = 0;
  for (uint32_t i = 0; i < 0x48; i += 2) sum = static_cast<uint16_t>(sum + U16(&v[i]));
  // If the other words add up to 0x1234, the checksum is 0xEDCC, and the two together give 0
  // modulo 0x10000.
  const uint16_t checksum = static_cast<uint16_t>(-sum);
  v[0x32] = static_cast<uint8_t>(checksum);
  v[0x33] = static_cast<uint8_t>(checksum >> 8);
}

// Lists the reader's files as letters in volume order, which makes a failed comparison easy to
// read. A volume that does not open gives an entry of its own, so it cannot be taken for an opened
// volume without files. A file with another name adds nothing.
std::vector<std::string> NamesFound(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> names;
  const auto reader = FirmwareVolumeReader::Open(bytes);
  if (!reader) return {"(no volume)"};
  for (const VolumeFile& file : reader->Files()) {
    if (SameBytes(reinterpret_cast<const uint8_t*>(&file.header->Name), FileA)) names.push_back("A");
    if (SameBytes(reinterpret_cast<const uint8_t*>(&file.header->Name), FileB)) names.push_back("B");
    if (SameBytes(reinterpret_cast<const uint8_t*>(&file.header->Name), FileC)) names.push_back("C");
  }
  return names;
}

TEST(FirmwareVolumeReader, FindsTheBuiltFilesWithTheirSizesAndData) {
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(ThreeFiles());
  const auto reader = FirmwareVolumeReader::Open(image.Bytes());
  ASSERT_TRUE(reader);
  const std::vector<VolumeFile> files = reader->Files();
  ASSERT_EQ(files.size(), 3u);
  // Same address, not just same content: the header is a view into the image, and so is the data
  // below.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(files[0].header), image.Data() + 0x48);
  EXPECT_EQ(files[0].size, 75u);
  EXPECT_EQ(files[0].data.data(), image.Data() + 0x48 + 24);
  EXPECT_EQ(files[0].data.size(), 51u);
  EXPECT_EQ(files[1].data.size(), 0u);
  ASSERT_TRUE(reader->FileAt(files[2].header));
  // 0x50 is 8-aligned like a real file start, so alignment alone cannot be the reason for the
  // refusal.
  EXPECT_FALSE(reader->FileAt(image.Data() + 0x50)) << "inside a file, not at a header";
  EXPECT_FALSE(reader->NextFile(files[2]));
}

TEST(FirmwareVolumeReader, DamagedImagesAreReadAsFlashWouldBe) {
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(ThreeFiles());
  constexpr uint32_t B = 0x98;  // header of file B
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    // What NamesFound should still give. Damage to one file's data or state costs that file only,
    // since its size still leads to the next; a header that cannot be believed ends the listing.
    std::vector<std::string> found;
  };
  // The two cases that call Reseal keep the volume header's sum right. In the length case byte
  // 0x21 turns 0x1000 into 0x2000, twice the bytes there are. In the case of B's size, byte 0x16
  // is the top of the 24-bit field, so 24 becomes 0x10018, and taking 1 from the checksum at 0x10
  // keeps B's header sum at 0.
  const Case cases[] = {
      {"intact", [](std::vector<uint8_t>&) {}, {"A", "B", "C"}},
      {"volume checksum", [](std::vector<uint8_t>& v) { v[0x32] ^= 1; }, {"(no volume)"}},
      {"volume signature", [](std::vector<uint8_t>& v) { v[0x28] = 'X'; }, {"(no volume)"}},
      {"unknown file system", [](std::vector<uint8_t>& v) { v[0x10] ^= 1, Reseal(v); }, {"(no volume)"}},
      {"length past the bytes", [](std::vector<uint8_t>& v) { v[0x21] = 0x20, Reseal(v); }, {"(no volume)"}},
      // B deleted: state bits 0x10 cleared in flash as well.
      {"B deleted", [](std::vector<uint8_t>& v) { v[B + 0x17] &= static_cast<uint8_t>(~0x10); }, {"A", "C"}},
      // B's data never marked valid.
      {"B header only", [](std::vector<uint8_t>& v) { v[B + 0x17] = 0xFC; }, {"A", "C"}},
      {"B marked for update", [](std::vector<uint8_t>& v) { v[B + 0x17] = 0xF0; }, {"A", "B", "C"}},
      // A's data no longer sums with its checksum: stepped over, its size still holds.
      {"A data checksum", [](std::vector<uint8_t>& v) { v[0x48 + 30] ^= 0x40; }, {"B", "C"}},
      // B's header no longer sums: its size cannot be trusted, nothing after it is read.
      {"B header checksum", [](std::vector<uint8_t>& v) { v[B + 0x12] ^= 0x03; }, {"A"}},
      {"B size past the volume", [](std::vector<uint8_t>& v) { v[B + 0x16] = 0x01, v[B + 0x10] -= 0x01; }, {"A"}},
      {"B erased", [](std::vector<uint8_t>& v) { std::memset(&v[B], 0xFF, 24); }, {"A"}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Copy(image);
    c.damage(bytes);
    EXPECT_EQ(NamesFound(bytes), c.found) << c.what;
  }
}

// A search sums only the data of the file it accepts, so it must still skip exactly the files the
// step-by-step walk skips, and find a file behind one whose data is damaged.
TEST(FirmwareVolumeReader, SearchesFindWhatTheWalkFinds) {
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(ThreeFiles());
  constexpr uint32_t A = 0x48, B = 0x98;
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"intact", [](std::vector<uint8_t>&) {}},
      {"A data checksum", [](std::vector<uint8_t>& v) { v[A + 30] ^= 0x40; }},
      {"B header only", [](std::vector<uint8_t>& v) { v[B + 0x17] = 0xFC; }},
      {"B header checksum", [](std::vector<uint8_t>& v) { v[B + 0x12] ^= 0x03; }},
  };
  const EFI_GUID* const names[] = {&FileA, &FileB, &FileC};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Copy(image);
    c.damage(bytes);
    const auto reader = FirmwareVolumeReader::Open(bytes);
    ASSERT_TRUE(reader) << c.what;
    const std::vector<VolumeFile> walked = reader->Files();
    for (const EFI_GUID* name : names) {
      // The predicate sees only the header, so a match by name says nothing about the data;
      // FindFile itself has to pass over a file whose data is damaged.
      const auto named = [name](const EFI_FFS_FILE_HEADER& header) {
        return SameBytes(reinterpret_cast<const uint8_t*>(&header.Name), *name);
      };
      const auto expected = std::find_if(walked.begin(), walked.end(), [&](const VolumeFile& f) { return named(*f.header); });
      const auto found = reader->FindFile(nullptr, named);
      // Both or neither: once this holds, a found file means that expected points at one too and
      // may be dereferenced.
      ASSERT_EQ(found.has_value(), expected != walked.end()) << c.what;
      if (found) {
        EXPECT_EQ(found->header, expected->header) << c.what;
      }
      // The header of a file the walk skips is no file, wherever it lies.
      const void* header = bytes.data() + (name == &FileA ? A : B);
      // The address above is B's for every name but A, so C is left out; otherwise B's header
      // would be compared with the result for C.
      if (name != &FileC) {
        EXPECT_EQ(reader->FileAt(header).has_value(), expected != walked.end()) << c.what;
      }
    }
    // Searching on from each file finds the next one of any kind, as NextFile does.
    for (const VolumeFile& file : walked) {
      // Accepting every header turns the search into a plain step. Where B's data was never marked
      // valid, both calls have to go from A to C.
      const auto next = reader->FindFile(&file, [](const EFI_FFS_FILE_HEADER&) { return true; });
      const auto stepped = reader->NextFile(file);
      ASSERT_EQ(next.has_value(), stepped.has_value()) << c.what;
      if (next) {
        EXPECT_EQ(next->header, stepped->header) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace platform
