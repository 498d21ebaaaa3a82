// The report's "lpc" key: the decode registers and their copies as a boot leaves them, in JSON and
// text, and what peisim diff says when they differ.
#include <gtest/gtest.h>

#include "tests/integration/boot_test_support.h"
#include "module/board/lpc_decodes.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"
#include "platform/report/json/lpc_json.h"
#include "platform/report/capture/lpc_capture.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tools/peisim/module_map.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;

// Builds the JSON expected for one register: "pci" is the bridge's value and "mirror" the copy's.
// A null pointer becomes JSON null, which marks a side the board does not have.
json Register(const char* pci, const char* mirror) {
  return {{"pci", pci == nullptr ? json(nullptr) : json(pci)}, {"mirror", mirror == nullptr ? json(nullptr) : json(mirror)}};
}

TEST(LpcReport, CapturesWhatTheSerialDecodeProgrammedInBothCopies) {
  Machine machine;
  // EnableLpcDecode takes no machine argument, so the scope must be active before the call for its
  // register accesses to reach this machine.
  const ActiveMachineScope scope(machine);
  ChipsetSettings settings;
  // Range 1 is taken before the call, so the expected values show both that the serial decode uses
  // range 0 and that it leaves an open range alone.
  settings.lpc.decodes.genericRanges[1] = 0x000C0A01;
  const Chipset chipset = InstallChipset(machine, settings);
  ASSERT_EQ(EnableLpcDecode(0x2F8, LpcDeviceSerialPort), EFI_SUCCESS);
  // A copy that firmware left different from the bridge.
  machine.MemWrite(0xFD882774, AccessWidth::Word, 0x1003);

  const LpcDecodeReport report = CaptureLpcDecodes(chipset);
  // In 0x0070 bits 2:0 are 0 (COMA 0x3F8), bits 6:4 are 7 (COMB 0x3E8) and bits 9:8 are 0 (LPT
  // 0x378). None of these reaches 0x2F8; generic range 0 does. Only decodeEnables differs between
  // its sides, since the write above went to the copy alone.
  const json expected = {
      {"ioDecode", Register("0x0070", "0x0070")},
      {"decodeEnables", Register("0x0003", "0x1003")},
      {"genericRanges",
       {Register("0x00FC0201", "0x00FC0201"), Register("0x000C0A01", "0x000C0A01"), Register("0x00000000", "0x00000000"),
        Register("0x00000000", "0x00000000")}},
  };
  EXPECT_EQ(LpcToJson(report), expected);

  const std::string text = LpcToText(report);
  EXPECT_NE(text.find("I/O decode ranges  0x0070 (copy 0x0070)  COMA 0x3F8, COMB 0x3E8, LPT 0x378\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("decode enables     0x0003 (copy 0x1003)  COMA COMB (the copy differs from the bridge)\n"),
            std::string::npos)
      << text;
  // Bits 23:18 of a generic range are address bits to ignore, and the low two bits are always
  // ignored. So 0x00FC0201 is base 0x200 with 0xFC | 3 = 0xFF, giving 0x200-0x2FF, and 0x000C0A01
  // is base 0xA00 with 0x0C | 3 = 0x0F. Bit 0 opens the range; when it is clear the text says
  // closed.
  EXPECT_NE(text.find("generic range 0    0x00FC0201 (copy 0x00FC0201)  0x200-0x2FF\n"), std::string::npos) << text;
  EXPECT_NE(text.find("generic range 1    0x000C0A01 (copy 0x000C0A01)  0xA00-0xA0F\n"), std::string::npos) << text;
  EXPECT_NE(text.find("generic range 3    0x00000000 (copy 0x00000000)  closed\n"), std::string::npos) << text;
}

TEST(LpcReport, ASideTheBoardLacksIsNull) {
  Machine machine;
  ChipsetSettings settings;
  settings.lpc.present = false;
  // With the bridge gone the text has to decode the copy: 0x0102 has 2 in bits 2:0 (COMA 0x220), 0
  // in bits 6:4 (COMB 0x3F8) and 1 in bits 9:8 (LPT 0x278).
  settings.lpc.decodes.ioDecode = 0x0102;
  LpcDecodeReport report = CaptureLpcDecodes(InstallChipset(machine, settings));
  EXPECT_EQ(LpcToJson(report)["ioDecode"], Register(nullptr, "0x0102"));
  EXPECT_NE(LpcToText(report).find("not on the board (copy 0x0102)  COMA 0x220, COMB 0x3F8, LPT 0x278"),
            std::string::npos)
      << LpcToText(report);

  Machine other;
  // Resetting the settings brings the bridge back; otherwise both sides would be missing and the
  // test could not tell which one became null.
  settings = {};
  settings.p2sb.presence = DevicePresence::Absent;
  report = CaptureLpcDecodes(InstallChipset(other, settings));
  EXPECT_EQ(LpcToJson(report)["genericRanges"][3], Register("0x00000000", nullptr));
}


TEST(LpcReport, ABootReportsTheBoardsDecodesAndDiffComparesThem) {
  const BootReport base = BootWith({});
  const BootReport other = BootWith({"device:lpc.generic2=0x00040681", "device:lpc.decode-enables=0x3C00"});
  EXPECT_EQ(ReportToJson(other)["lpc"]["genericRanges"][2], Register("0x00040681", "0x00040681"));
  EXPECT_NE(ReportToText(other).find("LPC decodes (bridge 0:31:0, copy behind port 0x88)"), std::string::npos);

  EXPECT_TRUE(DiffReports(base, base).Empty());
  const ReportDiff diff = DiffReports(base, other);
  // Exactly the two registers set by the options are listed; those that are equal on both sides
  // leave no entry.
  ASSERT_EQ(diff.lpc.size(), 2u);
  const json lpc = ReportDiffToJson(diff)["lpc"];
  const json expected = json::array({
      {{"register", "decodeEnables"}, {"before", Register("0x0000", "0x0000")}, {"after", Register("0x3C00", "0x3C00")}},
      {{"register", "genericRanges[2]"},
       {"before", Register("0x00000000", "0x00000000")},
       {"after", Register("0x00040681", "0x00040681")}},
  });
  EXPECT_EQ(lpc, expected);
  const std::string text = ReportDiffToText(diff);
  EXPECT_NE(text.find("  ~ generic range 2: 0x00000000 (copy 0x00000000) -> 0x00040681 (copy 0x00040681)\n"),
            std::string::npos)
      << text;

  // Only the copy differs: the diff still names the register.
  BootReport copyOnly = base;
  copyOnly.lpc.ioDecode.mirror = 0x0070;
  const ReportDiff mirrorDiff = DiffReports(base, copyOnly);
  EXPECT_FALSE(mirrorDiff.Empty());
  ASSERT_EQ(mirrorDiff.lpc.size(), 1u);
  // Index 0 is the I/O decode register, the one whose copy was changed.
  EXPECT_EQ(mirrorDiff.lpc[0].index, 0u);
}

}  // namespace
}  // namespace platform
