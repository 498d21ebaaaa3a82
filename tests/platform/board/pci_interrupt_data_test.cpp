// The board's PCI interrupt data file: its bytes as a firmware build lays them out, the file in
// the board's volume (decoded here by liblzma's own .lzma decoder, not by the module), and the
// --set forms that change it.
#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <string>
#include <vector>

#include "module/pi/guids.h"
#include "module/pi/pci_data_table.h"
#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/pci_interrupt_data.h"
#include "platform/board/pci_interrupt_form.h"
#include "platform/board/set_option.h"
#include "platform/firmware/firmware_volume_image.h"
#include "tests/platform/board/board_test_support.h"

namespace {

using platform::ApplySetOption;
using platform::BoardDescription;
using platform::DefaultBoard;
using platform::PciInterruptData;
using platform::PciInterruptRecord;

// Reads a little-endian dword byte by byte, so p may be unaligned. The top byte is widened before
// the shift because a value of 0x80 or more shifted by 24 would not fit an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

bool IsDataFile(const platform::BoardFile& file) {
  return std::memcmp(&file.name, &PciInterruptDataFileGuid, sizeof(EFI_GUID)) == 0;
}

// Counts over all volumes, so a file that was added again without removing the old one shows as 2,
// not just as present.
size_t FilesNamedInVolumes(const BoardDescription& board) {
  size_t n = 0;
  for (const auto& volume : board.volumes) n += std::count_if(volume.files.begin(), volume.files.end(), IsDataFile);
  return n;
}

// The file's bytes as the built volume holds them.
std::vector<uint8_t> BuiltFile(const BoardDescription& board, uint32_t volume) {
  const platform::FirmwareVolumeImage image = platform::FirmwareVolumeImage::Build(board.volumes[volume]);
  const auto reader = platform::FirmwareVolumeReader::Open(image.Bytes());
  EXPECT_TRUE(reader.has_value());
  for (const platform::VolumeFile& file : reader->Files()) {
    // Other modules' files share the volume, so they are passed over until the name matches.
    if (std::memcmp(&file.header->Name, &PciInterruptDataFileGuid, sizeof(EFI_GUID)) != 0) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.header);
    // The copy starts at the file header, so offsets used on the result count from there. It has
    // to be a copy, since image and its bytes are gone once this function returns.
    return std::vector<uint8_t>(bytes, bytes + file.size);
  }
  // Records the failure without ending the test; the caller receives an empty vector.
  ADD_FAILURE() << "no data file in volume " << volume;
  return {};
}

std::vector<uint8_t> DecodeWithLiblzma(const uint8_t* payload, size_t size, size_t expected) {
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_decoder(&stream, UINT64_MAX), LZMA_OK);
  // Room for 64 bytes more than expected, so an oversized stream shows up as a longer result and
  // does not just stop at a full buffer.
  std::vector<uint8_t> out(expected + 64);
  stream.next_in = payload;
  stream.avail_in = size;
  stream.next_out = out.data();
  stream.avail_out = out.size();
  // Input and output are complete, so one call must finish the stream; anything other than
  // LZMA_STREAM_END is a failure.
  const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
  EXPECT_EQ(result, LZMA_STREAM_END);
  out.resize(out.size() - stream.avail_out);
  lzma_end(&stream);
  return out;
}

// The compressed stream holds one raw section around the data, as an encapsulation section holds
// sections.
std::vector<uint8_t> InRawSection(const std::vector<uint8_t>& data) {
  // The size includes the 4-byte section header and is stored in three bytes, lowest first. 790
  // data bytes give 794 = 0x31A, stored as 1A 03 00.
  const auto size = static_cast<uint32_t>(data.size() + 4);
  std::vector<uint8_t> section = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                  static_cast<uint8_t>(size >> 16), EFI_SECTION_RAW};
  section.insert(section.end(), data.begin(), data.end());
  return section;
}

TEST(PciInterruptDataFile, DefaultBoardCarriesTheCompressedTableInItsModuleVolume) {
  const BoardDescription board = DefaultBoard();
  EXPECT_EQ(FilesNamedInVolumes(board), 1u);
  const std::vector<uint8_t> file = BuiltFile(board, board.moduleVolume);
  // Guards the fixed offsets below: past the payload's start there must be at least the 13-byte
  // LZMA header and one byte more.
  ASSERT_GT(file.size(), PciDataPayloadOffset + 13);
  // The file header keeps its size as three bytes at 0x14, and the first section follows at 0x18.
  const uint32_t fileSize = file[0x14] | (file[0x15] << 8) | (file[0x16] << 16);
  EXPECT_EQ(fileSize, file.size());
  // The GUID-defined section right after the file header, its data at 24 from the section.
  EXPECT_EQ(file[0x18 + 3], EFI_SECTION_GUID_DEFINED);
  EXPECT_EQ(std::memcmp(&file[0x18 + 4], &LzmaSectionGuid, sizeof(EFI_GUID)), 0);
  // 24 is the length of the section's own header: 4 common bytes, 16 for the GUID and two 16-bit
  // fields, the data offset and the attributes.
  EXPECT_EQ(file[0x18 + 0x14] | (file[0x18 + 0x15] << 8), 24);

  const std::vector<uint8_t> data = InRawSection(platform::PciInterruptDataBytes(board.pciInterruptData));
  // The LZMA header states the decoded size as a 64-bit number at byte 5. Its low half must be the
  // data with its raw section header, and its high half 0.
  EXPECT_EQ(U32(&file[PciDataPayloadOffset + 5]), data.size());
  EXPECT_EQ(U32(&file[PciDataPayloadOffset + 9]), 0u);
  EXPECT_EQ(DecodeWithLiblzma(&file[PciDataPayloadOffset], file.size() - PciDataPayloadOffset, data.size()), data);
}

TEST(PciInterruptDataFile, TableRecordsAndBuildDataAroundThem) {
  PciInterruptData data;
  // Bus, device and function, then four in-use bytes and four lines, INTA to INTD. Distinct values
  // in INTA and INTC let the checks below find how far apart the pins are stored, and 0x105 needs
  // more than one byte.
  data.records = {PciInterruptRecord{0, 0x1C, 2, {1, 0, 7, 0}, {0x105, 0, 9, 0}}, PciInterruptRecord{1, 0x13, 0, {}, {}}};
  // An odd offset shows that the table does not have to start on an aligned address.
  data.tableOffset = 0x33;
  data.trailingBytes = 0x11;
  const std::vector<uint8_t> bytes = platform::PciInterruptDataBytes(data);
  // 51 + 32 + 690 + 17 = 790 bytes: leading data, table header, two records of 345 and trailing
  // data.
  ASSERT_EQ(bytes.size(), 0x33 + 0x20 + 2 * 345 + 0x11);
  const uint8_t* const table = &bytes[0x33];
  EXPECT_EQ(U32(table), PciDataSignatureLow);
  EXPECT_EQ(U32(table + 4), PciDataSignatureHigh);
  // The record count is the dword at 0x18 of the 0x20-byte table header.
  EXPECT_EQ(U32(table + 0x18), 2u);
  const uint8_t* const first = table + 0x20;
  EXPECT_EQ(first[8], 0);
  EXPECT_EQ(first[9], 0x1C);
  EXPECT_EQ(first[10], 2);
  EXPECT_EQ(first[0x1D], 1);
  // INTC's in-use byte is 6 after INTA's, so these bytes are 3 apart. The four pins cover 12
  // bytes, which is why the lines begin at 0x29.
  EXPECT_EQ(first[0x1D + 6], 7);
  EXPECT_EQ(first[0x29], 0x05);
  EXPECT_EQ(first[0x2A], 0x01) << "the line field is 16 bits";
  // Lines are 16 bits each, which puts INTC's 4 bytes after INTA's.
  EXPECT_EQ(first[0x29 + 4], 9);
  EXPECT_EQ(table[0x20 + 345 + 8], 1) << "records back to back";
  // Exactly one "$PCIDATA", and no '$' in the build data around the table.
  for (size_t i = 0; i < 0x33; ++i) EXPECT_NE(bytes[i], '$') << i;
  // A '$' in the surrounding bytes could be taken for the start of a second signature, so the
  // trailing data must be free of it just like the leading data.
  for (size_t i = 0x33 + 0x20 + 2 * 345; i < bytes.size(); ++i) EXPECT_NE(bytes[i], '$') << i;
  EXPECT_NE(bytes[0], bytes[1]) << "build data, not a fill";

  data.signature = false;
  // Set apart from the list, which still has two records, so the table header claims more than
  // there are.
  data.claimedCount = 9;
  const std::vector<uint8_t> unsigned_ = platform::PciInterruptDataBytes(data);
  EXPECT_EQ(std::search(unsigned_.begin(), unsigned_.end(), "$PCIDATA", "$PCIDATA" + 8), unsigned_.end());
  EXPECT_EQ(U32(&unsigned_[0x33 + 0x18]), 9u);
}

TEST(PciInterruptForm, ChangesReachTheDataAndTheFile) {
  BoardDescription board = DefaultBoard();
  const size_t defaults = board.pciInterruptData.records.size();
  ApplySetOption(board, "pci-data:0=0:0x13.0:11,-,0/9,1/0");
  EXPECT_EQ(board.pciInterruptData.records[0], (PciInterruptRecord{0, 0x13, 0, {1, 0, 0, 1}, {11, 0, 9, 0}}));
  // The index just past the last record appends one. Any index beyond that would leave a gap and
  // is refused.
  ApplySetOption(board, "pci-data:" + std::to_string(defaults) + "=2:0x1F.7:-,-,-,0x0105");
  EXPECT_EQ(board.pciInterruptData.records.size(), defaults + 1);
  EXPECT_EQ(board.pciInterruptData.records.back(), (PciInterruptRecord{2, 0x1F, 7, {0, 0, 0, 1}, {0, 0, 0, 0x105}}));
  // Takes out this one record and moves the later ones down, unlike microcode:1=none, which cuts
  // the list there. The append and this removal cancel out in the count.
  ApplySetOption(board, "pci-data:1=none");
  EXPECT_EQ(board.pciInterruptData.records.size(), defaults);
  // What was record 2 on the default board now stands at index 1.
  EXPECT_EQ(board.pciInterruptData.records[1].device, DefaultBoard().pciInterruptData.records[2].device);
  // The claimed count may be far from the real one; it is kept as given and does not add or drop
  // records.
  ApplySetOption(board, "pci-data-count=1000");
  ApplySetOption(board, "pci-data-offset=0x100");
  ApplySetOption(board, "pci-data-trailing=0");
  ApplySetOption(board, "pci-data-signature=off");
  EXPECT_EQ(board.pciInterruptData.claimedCount, std::optional<uint32_t>(1000));
  EXPECT_EQ(board.pciInterruptData.tableOffset, 0x100u);
  EXPECT_EQ(board.pciInterruptData.trailingBytes, 0u);
  EXPECT_FALSE(board.pciInterruptData.signature);
  // Rebuilds the volume and compares its content with bytes made afresh from the changed data,
  // which would expose a file still holding the compressed table of an earlier state.
  const std::vector<uint8_t> file = BuiltFile(board, 0);
  const std::vector<uint8_t> data = InRawSection(platform::PciInterruptDataBytes(board.pciInterruptData));
  EXPECT_EQ(DecodeWithLiblzma(&file[PciDataPayloadOffset], file.size() - PciDataPayloadOffset, data.size()), data)
      << "the file follows every change";

  // auto clears the claimed count, so that the header follows the number of records again.
  ApplySetOption(board, "pci-data-count=auto");
  ApplySetOption(board, "pci-data=none");
  EXPECT_FALSE(board.pciInterruptData.claimedCount);
  EXPECT_TRUE(board.pciInterruptData.records.empty());
  // The file can leave its volume while the data stays on the board; naming volume 0 afterwards
  // puts exactly one copy back.
  ApplySetOption(board, "pci-data-file=none");
  EXPECT_EQ(FilesNamedInVolumes(board), 0u);
  ApplySetOption(board, "pci-data-file=0");
  EXPECT_EQ(FilesNamedInVolumes(board), 1u);
}

TEST(PciInterruptForm, RefusedChangesNameTheProblemAndLeaveTheBoard) {
  struct Case {
    const char* change;
    const char* message;
  };
  const Case cases[] = {
      {"pci-data:99=0:0x13.0:1,2,3,4", "record 99 would leave a gap"},
      {"pci-data:99=none", "there is no record 99"},
      {"pci-data:512=none", "record 512 is larger than 0x1FF"},
      {"pci-data:0=0:0x13.0:1,2,3", "four pins"},
      {"pci-data:0=0:0x13.0:1,2,3,4,5", "four pins"},
      {"pci-data:0=0:0x13:1,2,3,4", "expected pci-data:N=BUS:DEV.FN"},
      {"pci-data:0=0x100:0x13.0:1,2,3,4", "bus 0x100 is larger than 0xFF"},
      {"pci-data:0=0:0x13.0:1,2,x,4", "INTC: line 'x'"},
      {"pci-data:0=0:0x13.0:1,2,0x10000,4", "INTC: line 0x10000 is larger than 0xFFFF"},
      {"pci-data:0=0:0x13.0:1,0x100/2,3,4", "INTB: in-use byte 0x100"},
      {"pci-data:0", "expected pci-data:N="},
      {"pci-data=all", "expected pci-data=none"},
      {"pci-data-count=0x100000000", "count 0x100000000 is larger than 0xFFFFFFFF"},
      {"pci-data-offset=0x100001", "table offset 0x100001 is larger than 0x100000"},
      {"pci-data-trailing=-1", "trailing bytes '-1'"},
      {"pci-data-signature=yes", "expected pci-data-signature=on or off"},
      {"pci-data-file=1", "the board has no volume 1 (1 volumes)"},
  };
  for (const Case& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.message, c.change);
}

}  // namespace
