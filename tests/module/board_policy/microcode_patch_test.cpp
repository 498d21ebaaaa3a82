// FindMicrocodePatch: which update of the microcode volume fits the processor, and that the walk
// stays inside the volume whatever its sizes claim.
#include <gtest/gtest.h>

#include <vector>

#include "microcode_fixture.h"

namespace {

using namespace microcode_test;
using platform::MicrocodeSignature;
using platform::MicrocodeUpdate;

MicrocodeUpdate WithTable(MicrocodeUpdate update, std::vector<MicrocodeSignature> entries,
                          std::optional<uint32_t> count = std::nullopt) {
  update.extendedTable = true;
  update.extended = std::move(entries);
  update.extendedCount = count;
  return update;
}

constexpr int NoPatch = -1;

TEST(FindMicrocodePatch, TakesTheFirstUpdateThatFitsSignatureAndPlatform) {
  struct Case {
    const char* name;
    std::vector<MicrocodeUpdate> updates;
    int expected;  // index of the update found, or NoPatch
  };
  const Case cases[] = {
      {"the only update fits", {Update(Signature, PlatformBit)}, 0},
      {"the first of two that fit", {Update(Signature, 0x03), Update(Signature, PlatformBit, 0x100, 0x11)}, 0},
      {"another stepping is skipped", {Update(OtherSignature, PlatformBit), Update(Signature, 0xFF)}, 1},
      {"flags without the platform bit are skipped", {Update(Signature, 0x01 | 0x04 | 0x80), Update(Signature, 0x02)}, 1},
      {"flags above the low byte do not count", {Update(Signature, 0x0200), Update(Signature, 0x0102)}, 1},
      // The first format's update is 0x800 long; the next one starts right behind it.
      {"data size 0 steps 0x800 bytes", {Update(OtherSignature, PlatformBit, 0), Update(Signature, PlatformBit)}, 1},
      {"data size 0 that fits", {Update(Signature, PlatformBit, 0)}, 0},
      {"extended table names the processor",
       {WithTable(Update(OtherSignature, PlatformBit), {{0x00050654, 0x02}, {Signature, 0x06}})}, 0},
      {"extended entry with another platform is skipped",
       {WithTable(Update(OtherSignature, PlatformBit), {{Signature, 0x01}}), Update(Signature, PlatformBit)}, 1},
      {"extended table of 19 entries is searched",
       {WithTable(Update(OtherSignature, PlatformBit),
                  std::vector<MicrocodeSignature>(18, {0x00090661, 0xFF}), std::nullopt),
        Update(Signature, PlatformBit)},
       1},
      {"extended count of 20 ends the search",
       {WithTable(Update(OtherSignature, PlatformBit), {{0x00090661, 0xFF}}, 20), Update(Signature, PlatformBit)},
       NoPatch},
      {"extended count far above 20 ends the search",
       {WithTable(Update(OtherSignature, PlatformBit), {}, 0xFFFFFFFF), Update(Signature, PlatformBit)},
       NoPatch},
      {"nothing fits", {Update(OtherSignature, PlatformBit), Update(Signature, 0x01)}, NoPatch},
      {"empty microcode file", {}, NoPatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MicrocodePlatform platform(VolumeBytes(c.updates));
    const uint32_t expected = c.expected == NoPatch ? 0 : MicrocodeVolumeAddress + UpdateOffset(c.updates, c.expected);
    EXPECT_EQ(platform.FindMicrocodePatch(), expected);
    EXPECT_TRUE(platform.ReadsStayWithin(MicrocodeVolumeAddress, MicrocodeVolumeAddress + platform::MicrocodeVolumeSize));
  }
}

// The first format's 2000 data bytes are no extended table, whatever their first dword holds: a
// later update that fits is still found.
TEST(FindMicrocodePatch, DataOfAFirstFormatUpdateIsNotTakenForATable) {
  const std::vector<MicrocodeUpdate> updates = {Update(OtherSignature, PlatformBit, 0), Update(Signature, PlatformBit)};
  std::vector<uint8_t> volume = VolumeBytes(updates);
  Put32(volume, UpdateOffset(updates, 0) + MicrocodeHeaderSize, 25);  // a "count" of 25
  MicrocodePlatform platform(volume);
  EXPECT_EQ(platform.FindMicrocodePatch(), MicrocodeVolumeAddress + UpdateOffset(updates, 1));
}

TEST(FindMicrocodePatch, WhatIsNotAMicrocodeVolumeGivesNoPatch) {
  const std::vector<MicrocodeUpdate> updates = {Update(Signature, PlatformBit)};
  struct Case {
    const char* name;
    void (*change)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"erased flash", [](std::vector<uint8_t>& v) { v.clear(); }},
      {"no volume signature", [](std::vector<uint8_t>& v) { v[0x28] = '-'; }},
      {"no microcode file", [](std::vector<uint8_t>& v) { v[FileOffset] ^= 0x01; }},
      {"header version 2", [](std::vector<uint8_t>& v) { v[FileOffset + 24] = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> volume = VolumeBytes(updates);
    c.change(volume);
    MicrocodePlatform platform(volume);
    EXPECT_EQ(platform.FindMicrocodePatch(), 0u);
  }
}

// Sizes that reach past the volume end the search there: no byte past the length the volume's
// header gives is read, and an update that would run past it is not offered.
TEST(FindMicrocodePatch, SizesPastTheVolumeEndTheSearchWithoutReadingPastIt) {
  const std::vector<MicrocodeUpdate> updates = {Update(OtherSignature, PlatformBit, 0x400),
                                                Update(Signature, PlatformBit, 0x400)};
  const uint32_t second = UpdateOffset(updates, 1);
  const uint32_t secondEnd = second + MicrocodeHeaderSize + 0x400;
  constexpr uint32_t LengthAt = 0x20;
  constexpr uint32_t FileSizeAt = FileOffset + 0x14;
  struct Case {
    const char* name;
    uint32_t length;  // the volume's length as its header gives it
    std::optional<uint32_t> fileSize;
    std::optional<std::pair<uint32_t, uint32_t>> poke;  // offset, dword
  };
  // The file is cut with the volume where a case says so, so that only the update's own sizes
  // reach past the end.
  const auto cut = [](uint32_t length) { return std::optional<uint32_t>(length - FileOffset); };
  const Case cases[] = {
      {"volume and file end inside the fitting update", secondEnd - 4, cut(secondEnd - 4), std::nullopt},
      {"volume and file end inside the second header", second + 0x10, cut(second + 0x10), std::nullopt},
      {"volume ends inside the file header", FileOffset + 0x10, std::nullopt, std::nullopt},
      {"file size past the volume", 0x1000, 0x1000, std::nullopt},
      {"first update's total size past the volume", 0x30000, std::nullopt,
       std::make_pair(UpdateOffset(updates, 0) + MicrocodeTotalSizeOffset, 0xFFFFFF00u)},
      {"fitting update's total size past the volume", 0x30000, std::nullopt,
       std::make_pair(second + MicrocodeTotalSizeOffset, 0x40000u)},
      {"extended header offset past the volume", 0x1000, std::nullopt, std::make_pair(0x34u, 0x0000FFF0u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> volume = VolumeBytes(updates);
    Put32(volume, LengthAt, c.length);
    if (c.fileSize) {
      volume[FileSizeAt] = static_cast<uint8_t>(*c.fileSize);
      volume[FileSizeAt + 1] = static_cast<uint8_t>(*c.fileSize >> 8);
      volume[FileSizeAt + 2] = static_cast<uint8_t>(*c.fileSize >> 16);
    }
    if (c.poke) {
      // The extended header offset is a word beside the checksum and reserved byte; keep those.
      if (c.poke->first == 0x34) {
        volume[0x34] = static_cast<uint8_t>(c.poke->second);
        volume[0x35] = static_cast<uint8_t>(c.poke->second >> 8);
      } else {
        Put32(volume, c.poke->first, c.poke->second);
      }
    }
    MicrocodePlatform platform(volume);
    EXPECT_EQ(platform.FindMicrocodePatch(), 0u);
    EXPECT_TRUE(platform.ReadsStayWithin(MicrocodeVolumeAddress, MicrocodeVolumeAddress + c.length));
  }
}

// A volume whose length would carry it past 4 GiB is read only up to the top of the address space:
// the erased header behind the one file (not the microcode file here) gives a size that steps past
// 4 GiB, and the walk must not wrap around to low memory.
TEST(FindMicrocodePatch, ALengthPastFourGibStopsAtTheTopOfFlash) {
  std::vector<uint8_t> volume = VolumeBytes({Update(OtherSignature, PlatformBit)});
  Put32(volume, 0x20, 0xFFFFFFFF);
  volume[FileOffset] ^= 0x01;
  MicrocodePlatform platform(volume);
  EXPECT_EQ(platform.FindMicrocodePatch(), 0u);
  EXPECT_TRUE(platform.ReadsStayWithin(MicrocodeVolumeAddress, 0x100000000ull));
}

// An extended table whose entries would run past the volume is not searched.
TEST(FindMicrocodePatch, ExtendedEntriesPastTheVolumeEndTheSearch) {
  const std::vector<MicrocodeUpdate> updates = {WithTable(Update(OtherSignature, PlatformBit), {{Signature, 0x02}})};
  std::vector<uint8_t> volume = VolumeBytes(updates);
  const uint32_t table = UpdateOffset(updates, 0) + MicrocodeHeaderSize + 0x100;
  const uint32_t length = table + MicrocodeExtendedHeaderSize + 4;  // half of the one entry
  Put32(volume, 0x20, length);
  // The update's own total still ends before the volume does, so only the table's count reaches out.
  Put32(volume, UpdateOffset(updates, 0) + MicrocodeTotalSizeOffset, MicrocodeHeaderSize + 0x100 + 0x14);
  const uint32_t fileSize = length - FileOffset;
  for (uint32_t i = 0; i < 3; ++i) volume[FileOffset + 0x14 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
  MicrocodePlatform platform(volume);
  EXPECT_EQ(platform.FindMicrocodePatch(), 0u);
  EXPECT_TRUE(platform.ReadsStayWithin(MicrocodeVolumeAddress, MicrocodeVolumeAddress + length));
}

}  // namespace
