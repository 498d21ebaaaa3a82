// The report's microcode section: the recorded patch decoded from flash with checksums summed
// independently of the module and of the board's builder, CpuPowerInfoHob field by field, the text
// and JSON forms, and what peisim diff shows when they differ.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/microcode_volume.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/report/capture/microcode_capture.h"
#include "platform/report/json/microcode_json.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"

namespace platform {
namespace {

// Address of the volume's first byte. The first update's header starts 0x60 further on, at
// 0xFFCD0060, as the diff test's text shows.
constexpr uint32_t VolumeBase = 0xFFCD0000;

// Makes an update whose header values differ from one another, so a field read from the wrong
// offset shows up. The date is BCD as month, day, year: 0x09142022 prints as 2022-09-14. Of the
// flags 0x1402 the report prints only the low byte, 0x02, as platform flags.
MicrocodeUpdate Update(uint32_t signature, uint32_t dataSize, bool wrong = false) {
  MicrocodeUpdate update;
  update.signature = signature;
  update.flags = 0x1402;
  update.revision = 0x24;
  update.date = 0x09142022;
  update.dataSize = dataSize;
  update.wrongChecksum = wrong;
  return update;
}

// Stands in for the flash reader that the capture calls byte by byte. An address outside the
// volume gives nullopt, which is how the capture learns that the flash does not hold it.
struct Flash {
  std::vector<uint8_t> volume;
  std::optional<uint8_t> operator()(uint64_t address) const {
    // The lower bound must be tested first: below VolumeBase the unsigned subtraction would wrap
    // to a huge number.
    if (address < VolumeBase || address - VolumeBase >= volume.size()) return std::nullopt;
    return volume[address - VolumeBase];
  }
};

Flash FlashOf(const std::vector<MicrocodeUpdate>& updates) {
  const FirmwareVolumeImage image = FirmwareVolumeImage::Build(MicrocodeVolume(updates));
  // The inner braces build the vector from a pointer pair, copying the bytes, so the result does
  // not depend on the local image.
  return {{image.Data(), image.Data() + image.Size()}};
}

// The PCD writes a boot would have recorded: token 5 carries the patch address and token 6 its
// size, both in the microcode token space. Without a size the second write is left out, and the
// report's size must then be empty.
std::vector<PcdWriteReport> Recorded(uint64_t address, std::optional<uint64_t> size) {
  std::vector<PcdWriteReport> writes = {{5, address, MicrocodePcdTokenSpaceGuid}};
  // A token 5 of the PCD_PPI's own space is another setting, not the patch.
  writes.push_back({5, 0x1234, std::nullopt});
  if (size) writes.push_back({6, *size, MicrocodePcdTokenSpaceGuid});
  return writes;
}

TEST(MicrocodeReport, DecodesTheRecordedPatchAndSumsItsChecksums) {
  MicrocodeUpdate withTable = Update(0x706A1, 0x100);
  withTable.extendedTable = true;
  withTable.extended = {{0x706A8, 0x02}};
  MicrocodeUpdate badTable = withTable;
  badTable.extendedCount = 3;  // entries the update does not hold: the table cannot be summed
  const std::vector<MicrocodeUpdate> updates = {Update(0x706A8, 0x200), Update(0x706A8, 0x200, true),
                                                Update(0x706A8, 0), withTable, badTable};
  const Flash flash = FlashOf(updates);
  struct Case {
    size_t update;
    uint32_t total;
    bool checksum;
    std::optional<bool> extended;
  };
  // Totals are the 0x30-byte header plus the data, 0x30 + 0x200 = 0x230. An extended table with
  // one entry adds 20 + 12 = 0x20 bytes. A data size of 0 leaves the total field 0, which the
  // update format reads as 2048 bytes in all, so its checksum can still be right. In the last case
  // three entries would need 20 + 36 = 56 bytes where the table has 32.
  const Case cases[] = {
      {0, 0x230, true, std::nullopt},  {1, 0x230, false, std::nullopt},  {2, 0, true, std::nullopt},
      {3, 0x130 + 0x20, true, true},   {4, 0x130 + 0x20, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    const uint32_t address = MicrocodeUpdateAddress(updates, c.update);
    // The recorded size is 0x800 for every case, whatever the header's total, so the check below
    // proves that the report repeats the recorded value and does not derive it.
    const MicrocodeReport report = CaptureMicrocodeReport(Recorded(address, 0x800), {}, flash);
    ASSERT_TRUE(report.patch.has_value());
    EXPECT_EQ(report.patch->address, address);
    EXPECT_EQ(report.patch->size, 0x800u);
    ASSERT_TRUE(report.patch->header.has_value());
    const MicrocodeHeaderReport& h = *report.patch->header;
    EXPECT_EQ(h.signature, updates[c.update].signature);
    EXPECT_EQ(h.flags, 0x1402u);
    EXPECT_EQ(h.revision, 0x24u);
    EXPECT_EQ(h.date, 0x09142022u);
    EXPECT_EQ(h.totalSize, c.total);
    EXPECT_EQ(h.checksumValid, c.checksum);
    // Compares optionals: nullopt means the update has no extended table, which is not the same as
    // false, a table whose checksum fails.
    EXPECT_EQ(h.extendedChecksumValid, c.extended);
  }
}

TEST(MicrocodeReport, WhatTheFlashDoesNotHoldIsReportedNotRead) {
  const Flash flash = FlashOf({Update(0x706A8, 0x200)});
  // An address the flash does not decode (a provider's patch in memory, say): no header.
  MicrocodeReport report = CaptureMicrocodeReport(Recorded(0x00100000, std::nullopt), {}, flash);
  ASSERT_TRUE(report.patch.has_value());
  EXPECT_FALSE(report.patch->size.has_value());
  EXPECT_FALSE(report.patch->header.has_value());
  EXPECT_NE(DescribeMicrocodePatch(report.patch).find("not in flash"), std::string::npos);
  // A header in flash whose total reaches past it: decoded, its checksum unknown.
  Flash cut = flash;
  // The address of the first update does not depend on any update before it, so an empty list is
  // enough to find it.
  const uint32_t at = MicrocodeUpdateAddress({}, 0) - VolumeBase;
  // The total size sits at 0x20 of the header. From 0xFFCD0060, 4 MiB ends at 0x1000D0060, beyond
  // the volume and beyond 32 bits, so the sum cannot be completed and the checksum stays unknown
  // instead of wrong.
  const uint32_t total = 0x00400000;
  std::memcpy(&cut.volume[at + 0x20], &total, 4);
  report = CaptureMicrocodeReport(Recorded(VolumeBase + at, 0x230), {}, cut);
  ASSERT_TRUE(report.patch->header.has_value());
  EXPECT_FALSE(report.patch->header->checksumValid.has_value());
  // Nothing recorded: no patch at all.
  EXPECT_FALSE(CaptureMicrocodeReport({}, {}, flash).patch.has_value());
}

// A GUID extension HOB (type 4). Its length 0x30 is the 8-byte HOB header, the 16-byte GUID and
// the 24 bytes of data.
HobReport PowerHob() {
  HobReport hob;
  hob.type = 4;
  hob.length = 0x30;
  hob.guid = CpuPowerInfoHobGuid;
  // The values are little-endian: 0x50, 0x00 is power limit 2, 0x30, 0x00 is power limit 1, and
  // 0x90, 0x01 after the six ratios is the current limit 0x190. The 0xEE bytes belong to no field
  // checked here; they would show up in a field read from a wrong offset.
  hob.data = {1, 0x08, 0x0A, 0x50, 0x00, 0x30, 0x00, 0x0A, 0x1C, 0x1C, 0x1A, 0x1A, 0x18, 0x18,
              0x90, 0x01, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 0};
  return hob;
}

TEST(MicrocodeReport, DecodesCpuPowerInfoHobAndPrintsBothParts) {
  const std::vector<MicrocodeUpdate> updates = {Update(0x706A8, 0x200)};
  const MicrocodeReport report =
      CaptureMicrocodeReport(Recorded(MicrocodeUpdateAddress(updates, 0), 0x230), {PowerHob()}, FlashOf(updates));
  ASSERT_TRUE(report.powerInfoHob.has_value());
  const CpuPowerInfoReport& hob = *report.powerInfoHob;
  EXPECT_EQ(hob.present, 1);
  EXPECT_EQ(hob.powerUnit, 8);
  EXPECT_EQ(hob.timeUnit, 0x0A);
  EXPECT_EQ(hob.powerLimit2, 0x50);
  EXPECT_EQ(hob.powerLimit1, 0x30);
  EXPECT_EQ(hob.timeWindow1, 0x0A);
  EXPECT_EQ(hob.turboRatios, (std::array<uint8_t, 6>{0x1C, 0x1C, 0x1A, 0x1A, 0x18, 0x18}));
  EXPECT_EQ(hob.currentLimit, 0x190);
  EXPECT_EQ(hob.aes, 1);

  const std::string text = MicrocodeToText(report);
  EXPECT_NE(text.find("signature 0x706A8, platform flags 0x02, revision 0x24, date 2022-09-14, checksum right"),
            std::string::npos)
      << text;
  // The limits are printed as the raw numbers, 0x30 = 48 and 0x50 = 80, not divided by the power
  // unit.
  EXPECT_NE(text.find("PL1 48, PL2 80"), std::string::npos) << text;
  const nlohmann::ordered_json json = MicrocodeToJson(report);
  EXPECT_EQ(json["patch"]["header"]["signature"], "0x000706A8");
  EXPECT_EQ(json["patch"]["header"]["platformFlags"], "0x02");
  EXPECT_EQ(json["patch"]["header"]["checksumValid"], true);
  EXPECT_TRUE(json["patch"]["header"]["extendedChecksumValid"].is_null());
  // Sizes and limits are JSON numbers, while the signature and the flags are hex strings of fixed
  // width.
  EXPECT_EQ(json["patch"]["size"], 0x230);
  EXPECT_EQ(json["cpuPowerInfoHob"]["currentLimit"], 0x190);
  EXPECT_EQ(json["cpuPowerInfoHob"]["turboRatios"][5], 0x18);
  EXPECT_TRUE(MicrocodeToJson({}).at("patch").is_null());
}

TEST(MicrocodeReport, DiffShowsAnotherPatchAndAnotherHob) {
  const std::vector<MicrocodeUpdate> updates = {Update(0x706A8, 0x200), Update(0x706A8, 0x100)};
  const Flash flash = FlashOf(updates);
  BootReport base;
  base.microcode = CaptureMicrocodeReport(Recorded(MicrocodeUpdateAddress(updates, 0), 0x230), {PowerHob()}, flash);
  BootReport same = base;
  EXPECT_TRUE(DiffReports(base, same).Empty());

  BootReport other = base;
  // The second update is smaller (0x30 + 0x100 = 0x130) and no HOB is passed, so the patch changes
  // and the power information disappears at once.
  other.microcode = CaptureMicrocodeReport(Recorded(MicrocodeUpdateAddress(updates, 1), 0x130), {}, flash);
  const ReportDiff diff = DiffReports(base, other);
  EXPECT_FALSE(diff.Empty());
  ASSERT_TRUE(diff.microcodePatch.has_value());
  ASSERT_TRUE(diff.cpuPowerInfo.has_value());
  // A HOB on one side only still counts as a difference: its "after" is empty, which the text
  // shows as "not made" and the JSON as null.
  EXPECT_FALSE(diff.cpuPowerInfo->after.has_value());
  const std::string text = ReportDiffToText(diff);
  EXPECT_NE(text.find("~ patch: at 0xFFCD0060, 0x230 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("-> not made"), std::string::npos) << text;
  const nlohmann::ordered_json json = ReportDiffToJson(diff);
  EXPECT_EQ(json["microcodePatch"]["after"]["size"], 0x130);
  EXPECT_TRUE(json["cpuPowerInfoHob"]["after"].is_null());
  // Equal reports keep the key with a null value, so a reader of the JSON can tell "no difference"
  // without testing for the key.
  EXPECT_TRUE(ReportDiffToJson(DiffReports(base, same))["microcodePatch"].is_null());
}

}  // namespace
}  // namespace platform
