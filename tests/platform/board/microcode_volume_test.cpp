// The microcode volume builder: update bytes in the processor's format with checksums that an
// independent sum accepts (or, when the board says so, does not), the updates' places in the raw
// microcode file, and the volume at 0xFFCD0000 that the PEI core does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/microcode_volume.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/flash_volumes.h"

namespace platform {
namespace {

// Copies the four bytes instead of casting, so at needs no alignment. The caller must leave four
// bytes from at to the end of the vector; nothing here checks that.
uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}

// Adds dwords modulo 2^32, the wraparound that the update checksum is defined by. The distance
// from from to to must be a multiple of 4, or the last read would run past to.
uint32_t Sum(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t at = from; at < to; at += 4) sum += Dword(bytes, at);
  return sum;
}

// A base update without an extended table: 0x30 header bytes and 0x200 data bytes make 0x230.
// Tests copy it and change what they need.
MicrocodeUpdate Sample() {
  MicrocodeUpdate update;
  update.signature = 0x706A1;
  update.flags = 0x01;
  update.revision = 0x24;
  update.date = 0x09142022;
  update.dataSize = 0x200;
  return update;
}

TEST(MicrocodeVolume, UpdatesCarryTheirFieldsAndSumToZero) {
  MicrocodeUpdate plain = Sample();
  MicrocodeUpdate firstFormat = Sample();
  // Data size 0 is the format's way of saying 2000 data bytes, so this update is 0x30 + 2000 =
  // 2048 bytes long while its size fields both read 0.
  firstFormat.dataSize = 0;
  MicrocodeUpdate withTable = Sample();
  withTable.extendedTable = true;
  withTable.extended = {{0x706A8, 0x02}, {0x706A9, 0x40}};
  for (const MicrocodeUpdate& update : {plain, firstFormat, withTable}) {
    const std::vector<uint8_t> bytes = MicrocodeUpdateBytes(update);
    const size_t data = update.dataSize == 0 ? 2000 : update.dataSize;
    // The table is a 0x14-byte header and 12 bytes per entry. Two entries take 0x2C, which makes
    // the third update 0x30 + 0x200 + 0x2C = 0x25C bytes. The size is asserted because the reads
    // below depend on it.
    const size_t table = update.extendedTable ? 0x14 + 12 * update.extended.size() : 0;
    ASSERT_EQ(bytes.size(), 0x30 + data + table);
    EXPECT_EQ(Dword(bytes, 0x00), 1u);
    EXPECT_EQ(Dword(bytes, 0x04), update.revision);
    EXPECT_EQ(Dword(bytes, 0x08), update.date);
    EXPECT_EQ(Dword(bytes, 0x0C), update.signature);
    EXPECT_EQ(Dword(bytes, 0x18), update.flags);
    EXPECT_EQ(Dword(bytes, 0x1C), update.dataSize);
    EXPECT_EQ(Dword(bytes, 0x20), update.dataSize == 0 ? 0u : bytes.size()) << "total size";
    EXPECT_EQ(Sum(bytes, 0, bytes.size()), 0u) << "every dword of the update";
    if (!update.extendedTable) continue;
    const size_t at = 0x30 + data;
    EXPECT_EQ(Dword(bytes, at), update.extended.size());
    // The table sums to 0 by itself and so does the whole update, which means the header and data
    // must also sum to 0 without the table.
    EXPECT_EQ(Sum(bytes, at, bytes.size()), 0u) << "every dword of the extended table";
    for (size_t i = 0; i < update.extended.size(); ++i) {
      // Header and data under the entry's signature and flags, with the entry's checksum, sum to 0.
      std::vector<uint8_t> alone(bytes.begin(), bytes.begin() + at);
      // With 0x200 data bytes the table starts at 0x230, so entry 0 is at 0x244 and entry 1 at
      // 0x250.
      const size_t entry = at + 0x14 + 12 * i;
      // An entry holds signature, flags and checksum in that order, while the header keeps them at
      // 0x0C, 0x18 and 0x10. Overwriting the three in a copy gives the update as a processor
      // matching this entry would sum it.
      std::memcpy(&alone[0x0C], &bytes[entry], 4);
      std::memcpy(&alone[0x18], &bytes[entry + 4], 4);
      std::memcpy(&alone[0x10], &bytes[entry + 8], 4);
      EXPECT_EQ(Dword(bytes, entry), update.extended[i].signature);
      EXPECT_EQ(Sum(alone, 0, alone.size()), 0u) << "entry " << i;
    }
  }
}

TEST(MicrocodeVolume, AWrongChecksumOrACountOfItsOwnIsWhatTheBoardAsked) {
  MicrocodeUpdate update = Sample();
  update.wrongChecksum = true;
  update.extendedTable = true;
  update.extended = {{0x706A8, 0x02}};
  update.extendedCount = 20;
  const std::vector<uint8_t> bytes = MicrocodeUpdateBytes(update);
  // The wrong checksum is off by exactly one, so the sum is 1 rather than some arbitrary value.
  EXPECT_EQ(Sum(bytes, 0, bytes.size()), 1u);
  // The count field repeats the board's 20 although a single entry follows, so it cannot be used
  // to work out the length, which is 0x250.
  EXPECT_EQ(Dword(bytes, 0x30 + 0x200), 20u);
  EXPECT_EQ(bytes.size(), 0x30 + 0x200 + 0x14 + 12u) << "only the one entry is written";
}

TEST(MicrocodeVolume, TheFileHoldsTheUpdatesOnSixteenByteBoundaries) {
  MicrocodeUpdate odd = Sample();
  odd.extendedTable = true;
  odd.extended = {{0x706A8, 0x02}};  // 0x230 + 0x20: not a multiple of 16
  const std::vector<MicrocodeUpdate> updates = {odd, Sample(), Sample()};
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(MicrocodeVolume(updates));
  ASSERT_EQ(image.Size(), MicrocodeVolumeSize);
  // The built image is parsed again from its bytes, so the checks below do not lean on the
  // builder's own idea of where it put the file.
  const auto reader = FirmwareVolumeReader::Open(image.Bytes());
  ASSERT_TRUE(reader.has_value()) << "a volume an independent walk accepts";
  const std::vector<VolumeFile> files = reader->Files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::memcmp(&files[0].header->Name, &MicrocodeFileGuid, 16), 0);
  EXPECT_EQ(files[0].header->Type, EFI_FV_FILETYPE_RAW);
  for (size_t i = 0; i < updates.size(); ++i) {
    const uint32_t address = MicrocodeUpdateAddress(updates, i);
    EXPECT_EQ(address % 16, 0u);
    const std::vector<uint8_t> expected = MicrocodeUpdateBytes(updates[i]);
    // Subtracting the volume's base turns a flash address into an offset in the image: 0xFFCD0100
    // would be offset 0x100. This ties the addresses handed out to the places where the bytes
    // really are.
    const uint8_t* at = image.Data() + (address - 0xFFCD0000u);
    EXPECT_EQ(std::vector<uint8_t>(at, at + expected.size()), expected) << "update " << i;
  }
}

TEST(MicrocodeVolume, TheBoardsFlashHasItUnlessTheBoardLeavesItOut) {
  BoardDescription board = DefaultBoard();
  const FlashVolumes flash = FlashVolumes::Build(FlashVolumesOf(board));
  // The microcode volume is added when the flash list is made and is not part of board.volumes,
  // hence the one extra image.
  ASSERT_EQ(flash.Images().size(), board.volumes.size() + 1);
  EXPECT_EQ(flash.CoreVolumes().size(), board.volumes.size()) << "the PEI core does not know it";
  const std::vector<FlashContent> contents = flash.Contents();
  EXPECT_TRUE(std::any_of(contents.begin(), contents.end(), [](const FlashContent& c) { return c.address == 0xFFCD0000u; }));
  board.microcodeVolume = false;
  // The list alone is enough here, as the volume is left out before any image is built.
  EXPECT_EQ(FlashVolumesOf(board).size(), board.volumes.size());
}

TEST(MicrocodeVolume, UpdatesThatDoNotFitTheVolumeAreABoardError) {
  BoardDescription board = DefaultBoard();
  MicrocodeUpdate big = Sample();
  // Each update takes 0x10030 bytes, so three need 0x30090 before any volume or file header. They
  // are put on the board directly, bypassing the option parser, so the refusal has to come from
  // making the volumes.
  big.dataSize = 0x10000;
  board.microcodeUpdates = {big, big, big};
  EXPECT_THROW(FlashVolumes::Build(FlashVolumesOf(board)), InputError);
}

}  // namespace
}  // namespace platform
