// The report's "hda" and "subsystemIds": the verb table the board step leaves in PchHdaBlock,
// decoded verb by verb and pin by pin, the subsystem registers the step wrote, and what peisim
// diff says when two boots differ in them.
#include <gtest/gtest.h>

#include "module/board_policy/hda_verb_table.h"
#include "module/board_policy/subsystem_ids.h"
#include "platform/report/json/hda_json.h"
#include "platform/report/text/hda_text.h"
#include "platform/report/model/hda_pin_config.h"
#include "platform/report/capture/hda_capture.h"
#include "platform/report/capture/policy_capture.h"
#include "platform/report/capture/subsystem_id_capture.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/subsystem_id_json.h"
#include "platform/report/text/subsystem_id_text.h"
#include "tests/module/board_policy/board_policy_platform.h"

namespace platform {
namespace {

using board_policy_test::BoardPolicyOptions;
using board_policy_test::BoardPolicyPlatform;

// A pin configuration default packs its fields from the top bit down: connectivity in bits 31:30,
// location in 29:24, device in 23:20, connector in 19:16, colour in 15:12, bit 8 for no jack
// detection, association in 7:4 and sequence in 3:0. For 0x02211020 that gives 0, 0x02, 2, 1, 1,
// clear, 2 and 0. The 0xD5FE4E2F row has bits 9 to 11 set with bit 8 clear, so it checks that only
// bit 8 adds the jack detection words.
TEST(HdaPinConfig, NamesTheFieldsOfTheConfigurationDefault) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0x02211020, "jack, external front, headphone out, 1/8\" jack, colour black, association 2, sequence 0"},
      {0x90170110, "fixed, internal, speaker, other analog, colour unknown, association 1, sequence 0, no jack detection"},
      {0xB7A60130, "fixed, mobile lid inside, mic in, other digital, colour unknown, association 3, sequence 0, no jack detection"},
      {0x411111F0, "not connected, external rear, speaker, 1/8\" jack, colour black, association 15, sequence 0, no jack detection"},
      {0x01A19040, "jack, external rear, mic in, 1/8\" jack, colour pink, association 4, sequence 0"},
      {0xD5FE4E2F, "jack and fixed, internal top, other, reserved, colour green, association 2, sequence 15"},
      {0x64F0E0FF, "not connected, separate chassis right, other, unknown, colour white, association 15, sequence 15"},
  };
  for (const auto& c : cases) EXPECT_EQ(PinConfigText(c.value), c.text) << std::hex << c.value;
}

// From the top, a verb dword holds four bits of codec and eight of node, then either a 12-bit verb
// with an 8-bit payload or a 4-bit verb with a 16-bit one. 0x01271C30 splits into 0, 0x12, 0x71C,
// 0x30, and 0x0534E01A into 0, 0x53, 0x4, 0xE01A. Verbs 0x71C to 0x71F each set one byte of a
// pin's configuration, lowest first, so F0, 11, 11, 41 build 0x411111F0 and the later 0x71C with
// 0x40 leaves 0x41111140.
TEST(HdaPinConfig, TellsTwelveBitVerbsFromFourBitOnes) {
  const HdaVerbFields set = DecodeHdaVerb(0x01271C30);
  EXPECT_EQ(set.node, 0x12u);
  EXPECT_EQ(set.verb, 0x71Cu);
  EXPECT_EQ(set.payload, 0x30u);
  EXPECT_FALSE(set.longPayload);
  const HdaVerbFields coefficient = DecodeHdaVerb(0x0534E01A);
  EXPECT_EQ(coefficient.node, 0x53u);
  EXPECT_EQ(coefficient.verb, 0x4u);
  EXPECT_EQ(coefficient.payload, 0xE01Au);
  EXPECT_TRUE(coefficient.longPayload);
  // A later byte verb replaces only its byte.
  EXPECT_EQ(PinConfigsOf({0x01371CF0, 0x01371D11, 0x01371E11, 0x01371F41, 0x01371C40}).at(0x13), 0x41111140u);
}

// Runs both board steps on one simulated platform and captures what they left, so a test needs
// only the strap and the setting byte to get a report. The captures follow Run because they read
// the state the steps wrote.
struct BoardBoot {
  explicit BoardBoot(bool strapHigh, uint8_t setting673) : platform(Options(strapHigh, setting673)) {
    platform.Run([&] {
      InstallHdaVerbTable(platform.PostMemTable());
      (void)ProgramSubsystemIds(platform.PostMemTable());
    });
    // The policy comes first because CaptureHda takes the captured policy as its input, along with
    // the platform's memory.
    report.policy = CapturePolicy(platform.Silicon());
    report.hda = CaptureHda(report.policy, platform.Core().Memory());
    report.subsystemIds = CaptureSubsystemIds(platform.Machine());
  }
  // It is static because the constructor calls it to initialise platform, before the object is
  // complete.
  static BoardPolicyOptions Options(bool strapHigh, uint8_t setting673) {
    BoardPolicyOptions options;
    options.strapHigh = strapHigh;
    // The board query for setting 0x673 answers with this single byte and a success status.
    options.boardQueries.settings[0x673] = {{setting673}, EFI_SUCCESS};
    return options;
  }
  BoardPolicyPlatform platform;
  BootReport report;
};

TEST(HdaReport, DecodesTheTableTheBoardStepInstalled) {
  // Strap low with setting 0 is the combination whose table has 136 verbs. Strap high with setting
  // 1 gives 128, as the diff test at the end shows.
  BoardBoot boot(false, 0);
  const HdaReport& hda = boot.report.hda;
  ASSERT_TRUE(hda.blockFound);
  ASSERT_EQ(hda.tableCount, 1);
  // The count in the block and the number of tables decoded are checked apart, since a count can
  // be 1 while no table could be read. This one must stop the test, because tables[0] is used
  // next.
  ASSERT_EQ(hda.tables.size(), 1u);
  EXPECT_TRUE(hda.tables[0].read);
  EXPECT_EQ(hda.tables[0].vendorId, 0x10EC);
  EXPECT_EQ(hda.tables[0].verbs.size(), 136u);

  const std::string text = HdaToText(hda);
  EXPECT_NE(text.find("codec 10EC:0256, revision 0xff, SDI 0xff, 136 verbs"), std::string::npos) << text;
  EXPECT_NE(text.find("node 0x13 0xb8a61140: fixed, mobile lid outside, mic in"), std::string::npos) << text;
  EXPECT_NE(text.find("node 0x14 0x411111f0: not connected"), std::string::npos) << text;
  EXPECT_NE(text.find("0x0534e01a  codec 0 node 0x53 verb 0x4 payload 0xe01a"), std::string::npos) << text;
  EXPECT_NE(text.find("0x00172070  codec 0 node 0x01 verb 0x720 payload 0x70"), std::string::npos) << text;

  const auto json = HdaToJson(hda);
  EXPECT_EQ(json["tables"][0]["header"]["deviceId"], "0x0256");
  EXPECT_EQ(json["tables"][0]["verbs"].size(), 136u);
  EXPECT_EQ(json["tables"][0]["verbs"][0]["verb"], "0x720");
  // Without this flag a report that lacks pin 0x21 would pass, as the checks inside the loop would
  // not run.
  bool found = false;
  for (const auto& pin : json["tables"][0]["pinConfigs"])
    if (pin["node"] == "0x21") {
      found = true;
      EXPECT_EQ(pin["device"], "headphone out");
      EXPECT_EQ(pin["colour"], "black");
    }
  EXPECT_TRUE(found);
}

TEST(HdaReport, ATableOutsidePermanentMemoryIsNotRead) {
  BoardPolicyPlatform platform;
  const uint32_t array = platform.PlaceTable({0x00, 0x10, 0x00, 0x00});  // a host table naming 0x1000
  // The byte at 0x20 is the table count and the dword at 0x24 the address of the array of table
  // pointers. The board step does not run in this test, so the capture sees these presets as they
  // were placed.
  platform.PresetByte(PchHdaBlockGuid, 0x20, 1);
  platform.PresetDword(PchHdaBlockGuid, 0x24, array);
  const HdaReport hda = CaptureHda(CapturePolicy(platform.Silicon()), platform.Core().Memory());
  EXPECT_TRUE(hda.blockFound);
  EXPECT_EQ(hda.tableCount, 1);
  EXPECT_TRUE(hda.tables.empty());  // the array itself lies outside
  // The text has to give the reason, or an empty table list beside a count of 1 would look like a
  // lost table.
  EXPECT_NE(HdaToText(hda).find("outside permanent memory"), std::string::npos);
}

TEST(SubsystemIdReport, ListsTheRegistersTheBootWrote) {
  BoardBoot boot(true, 1);
  std::vector<std::string> functions;
  for (const SubsystemIdReport& entry : boot.report.subsystemIds) {
    functions.push_back(entry.function);
    // Root ports keep the register behind their subsystem-ID capability at 0x90.
    EXPECT_EQ(entry.offset, entry.function.starts_with("0:28.") ? 0x94 : 0x2C) << entry.function;
    // The vendor ID is in the low word and the subsystem ID in the high word, so the text below
    // prints this value as 0x8086:0x7270.
    EXPECT_EQ(entry.value, 0x72708086u);
  }
  EXPECT_EQ(functions, (std::vector<std::string>{"0:0.0", "0:22.0", "0:28.0", "0:28.1", "0:28.2", "0:28.3", "0:28.4",
                                                 "0:28.5", "0:28.6", "0:28.7", "0:31.0", "0:31.1", "0:31.3"}));
  const std::string text = SubsystemIdsToText(boot.report.subsystemIds);
  EXPECT_NE(text.find("0:31.3   0x8086:0x7270 at 0x2c (written 1 time)  HDA controller 0:31:3"), std::string::npos)
      << text;
  // The JSON keeps the order of the list above: entry 12 is 0:31.3 with the plain register at
  // 0x2C, and entry 2 is 0:28.0, the first root port, with 0x90 + 4 = 0x94.
  EXPECT_EQ(SubsystemIdsToJson(boot.report.subsystemIds)[12]["offset"], "0x002C");
  EXPECT_EQ(SubsystemIdsToJson(boot.report.subsystemIds)[2]["offset"], "0x0094");
}

TEST(SubsystemIdReport, FindsABridgesRegisterBehindItsCapability) {
  BoardPolicyPlatform platform;
  BoardPciFunctionSettings bridge;
  bridge.device = 29;
  bridge.classRevision = 0x06040000;
  bridge.headerType = 1;
  // Each entry is an offset, a capability ID and the offset of the next one. The step has to walk
  // past ID 0x10 at 0x40 to reach the subsystem-ID capability, 0x0D, at 0x88. The register lies
  // four bytes into it, at 0x8C.
  bridge.capabilities = {{0x40, 0x10, 0x88}, {0x88, 0x0D, 0}};
  // The function must exist before Run, since the step writes only to what it finds on the machine
  // then.
  platform.AddFunction(bridge);
  platform.Run([&] { return ProgramSubsystemIds(platform.PostMemTable()); });
  const auto report = CaptureSubsystemIds(platform.Machine());
  const auto at = std::find_if(report.begin(), report.end(), [](const auto& e) { return e.function == "0:29.0"; });
  ASSERT_NE(at, report.end());
  EXPECT_EQ(at->offset, 0x8C);
  EXPECT_EQ(at->value, 0x72708086u);
}

TEST(HdaReport, DiffShowsThePinsAndVerbsThatDiffer) {
  // Base is the 128-verb boot, whose lines carry a minus sign, and other is the 136-verb boot,
  // whose lines carry a plus sign. Both boots write the same subsystem IDs, so that part of the
  // diff must stay empty.
  BoardBoot base(true, 1);
  BoardBoot other(false, 0);
  const ReportDiff diff = DiffReports(base.report, other.report);
  ASSERT_FALSE(diff.hda.empty());
  EXPECT_TRUE(diff.subsystemIds.empty());
  const std::string text = ReportDiffToText(diff);
  EXPECT_NE(text.find("- table 0: codec 10EC:0256 revision 0xff SDI 0xff, 128 verbs"), std::string::npos) << text;
  EXPECT_NE(text.find("+ table 0: codec 10EC:0256 revision 0xff SDI 0xff, 136 verbs"), std::string::npos) << text;
  EXPECT_NE(text.find("+ table 0: pin 0x13 = 0xb8a61140"), std::string::npos) << text;
  EXPECT_NE(text.find("- table 0: pin 0x13 = 0x411111f0"), std::string::npos) << text;
  const auto json = ReportDiffToJson(diff);
  EXPECT_FALSE(json["hda"].empty());
  EXPECT_TRUE(json["subsystemIds"].empty());
  // A report compared with itself must give no difference at all, which would catch a field that
  // is always listed.
  EXPECT_TRUE(DiffReports(base.report, base.report).Empty());
}

}  // namespace
}  // namespace platform
