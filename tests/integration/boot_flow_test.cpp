#include <gtest/gtest.h>

#include <cstring>

#include "integration/boot_test_support.h"
#include "module/pi/firmware_volume.h"
#include "module/pi/guids.h"
#include "platform/board/default_volumes.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "platform/text/guid_text.h"

namespace {

using platform::BootReport;

TEST(BootFlow, DefaultBoardReportsEntryAndEndAndRegistersItsThreeNotifications) {
  const BootReport report = BootWith({});

  EXPECT_EQ(report.postCodes, (std::vector<uint32_t>{0x9600, 0x967F}));
  ASSERT_GE(report.debugLines.size(), 2u);
  EXPECT_EQ(report.debugLines.front(), "POSTCODE=<00009600>");
  EXPECT_EQ(report.debugLines.back(), "POSTCODE=<0000967F>");
  ASSERT_TRUE(report.entryStatus.has_value());
  EXPECT_EQ(*report.entryStatus, EFI_SUCCESS);

  ASSERT_GE(report.notifications.size(), 3u);
  const char* expected[] = {"PolicyUpdateCallback", "HookInstallCallback", "EndOfPeiCallback"};
  const EFI_GUID* guids[] = {&PolicyTriggerPpiGuid, &HookHostPpiGuid, &EndOfPeiPhasePpiGuid};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(report.notifications[row].callback, expected[row]);
    EXPECT_EQ(report.notifications[row].flags, 0x80000020u);
    EXPECT_EQ(std::memcmp(&report.notifications[row].guid, guids[row], sizeof(EFI_GUID)), 0);
  }
}

TEST(BootFlow, EntryRegistersTheLzmaHandlersBeforeTheBootFlow) {
  const BootReport report = BootWith({});
  ASSERT_GE(report.hobs.size(), 3u);
  EXPECT_EQ(report.hobs[0].name, "ExtractHandlerRegistry");
  EXPECT_EQ(report.hobs[0].length, 24 + 0x194 + 4);  // rounded to 8 by the core
  EXPECT_EQ(report.hobs[1].name, "LzmaSectionGuid");
  EXPECT_EQ(report.hobs[2].name, "ModuleVolumeRecord");
}

TEST(BootFlow, PublishesTheVolumeRecordOfTheDispatchingVolume) {
  const BootReport report = BootWith({});
  ASSERT_GE(report.hobs.size(), 3u);
  const auto& hob = report.hobs[2];
  EXPECT_EQ(hob.type, 4);
  EXPECT_EQ(hob.length, 32);  // 4 data bytes, rounded to 8 by the core
  EXPECT_EQ(hob.name, "ModuleVolumeRecord");
  ASSERT_EQ(hob.data.size(), 8u);
  uint32_t record = 0;
  std::memcpy(&record, hob.data.data(), 4);
  EXPECT_NE(record, 0u);
}

TEST(BootFlow, CallbacksRunInBootOrder) {
  const BootReport report = BootWith({});
  std::vector<std::string> order;
  for (const auto& run : report.callbacks) order.push_back(run.callback);
  // The board step's flash protection registers the recovery clean-up after the three of BootFlow.
  EXPECT_EQ(order, (std::vector<std::string>{"PolicyUpdateCallback", "HookInstallCallback", "MpServicesCallback",
                                             "EndOfPeiCallback", "RecoveryHobCallback"}));
  for (const auto& run : report.callbacks) EXPECT_EQ(run.status, EFI_SUCCESS) << run.callback;
}

TEST(BootFlow, MpServicesLeadToTheReadySignal) {
  // The graphics policy's PPI is left out, so that the ready signal is the only one.
  const BootReport report = BootWith({"Sa[0x42]=0"});
  ASSERT_EQ(report.ppis.size(), 1u);
  EXPECT_EQ(report.ppis[0].name, "MpReadySignalPpi");

  const BootReport withoutMp = BootWith({"Sa[0x42]=0", "absent:EFI_PEI_MP_SERVICES_PPI"});
  EXPECT_TRUE(withoutMp.ppis.empty());
  EXPECT_EQ(CallbackStatus(withoutMp, "MpServicesCallback"), "(not run)");
}

TEST(BootFlow, WithoutTraceHandleDebugTextIsDroppedAndPostCodesStay) {
  const BootReport report = BootWith({"absent:TraceHandleHob"});
  EXPECT_TRUE(report.debugLines.empty());
  EXPECT_EQ(report.postCodes, (std::vector<uint32_t>{0x9600, 0x967F}));
}

// The hook's answer depends on three build settings of the board.
struct HookCase {
  std::vector<std::string> sets;
  const char* status;
  bool valueWritten;
};

TEST(BootFlow, PlatformHookAnswersFromTheBoardSettings) {
  const HookCase cases[] = {
      {{}, "Success", true},
      {{"pcd:205=1", "pcd:170=2"}, "Unsupported", false},
      {{"pcd:205=1", "pcd:170=3"}, "Success", true},
      {{"pcd:205=0", "pcd:192=0"}, "Unsupported", false},
      {{"pcd:205=1", "pcd:170=2", "pcd:192=0"}, "Unsupported", false},
  };
  for (const auto& c : cases) {
    const BootReport report = BootWith(c.sets);
    ASSERT_TRUE(report.hook.called);
    EXPECT_EQ(platform::StatusName(report.hook.status), c.status) << testing::PrintToString(c.sets);
    EXPECT_EQ(report.hook.value, c.valueWritten ? 0u : 0xFFFFFFFFu) << testing::PrintToString(c.sets);
  }
}

// A failing hook leaves the owner's preset value alone, so the report's value and status differ:
// printing one in place of the other shows.
TEST(BootFlow, TheReportKeepsTheHooksValueApartFromItsStatus) {
  const BootReport report = BootWith({"pcd:205=1", "pcd:170=2"});
  ASSERT_TRUE(report.hook.called);
  ASSERT_EQ(report.hook.status, EFI_UNSUPPORTED);
  const auto json = platform::ReportToJson(report);
  EXPECT_EQ(json["hook"]["status"], "Unsupported");
  EXPECT_EQ(json["hook"]["value"], "0xFFFFFFFF");
  EXPECT_NE(platform::ReportToText(report).find("PlatformHook             Unsupported, value 0xFFFFFFFF"),
            std::string::npos);
}

TEST(BootFlow, WithoutHookHostNothingIsCalledAndTheRestOfTheBootGoesOn) {
  const BootReport report = BootWith({"absent:HookHostPpi"});
  EXPECT_FALSE(report.hook.called);
  EXPECT_EQ(CallbackStatus(report, "HookInstallCallback"), "(not run)");
  EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "Success");
}

TEST(BootFlow, UnreadableSetupStillRunsEveryLaterStep) {
  for (const char* change : {"missing:Setup", "size:Setup=4000"}) {
    const BootReport report = BootWith({change});
    EXPECT_EQ(report.postCodes, (std::vector<uint32_t>{0x9600, 0x967F})) << change;
    // An unreadable Setup captures the default board's crash log before the volume record, after the
    // extraction handlers' two HOBs.
    ASSERT_GE(report.hobs.size(), 4u) << change;
    EXPECT_EQ(report.hobs[2].name, "CrashLogHob") << change;
    EXPECT_EQ(report.hobs[3].name, "ModuleVolumeRecord") << change;
    // The policy update needs Setup; without it the callback reports Not Found.
    EXPECT_EQ(CallbackStatus(report, "PolicyUpdateCallback"), "Not Found") << change;
    EXPECT_EQ(CallbackStatus(report, "MpServicesCallback"), "(not run)") << change;
  }
}

TEST(BootFlow, WithoutEndOfPeiTheEndOfPeiCallbackDoesNotRun) {
  const BootReport report = BootWith({"absent:EFI_PEI_END_OF_PEI_PHASE_PPI"});
  EXPECT_EQ(CallbackStatus(report, "EndOfPeiCallback"), "(not run)");
}

TEST(BootFlow, ReportsStackUseAndTrace) {
  const BootReport report = BootWith({}, true);
  EXPECT_GT(report.stackBytes, 3600u);  // BootFlow's Setup buffer alone
  ASSERT_TRUE(report.trace.has_value());
  // Two 16-bit writes to port 0x80 are in the trace.
  int postCodeWrites = 0;
  for (const auto& line : *report.trace)
    if (line.find("io    write 0x0080  w2 ") != std::string::npos) ++postCodeWrites;
  EXPECT_EQ(postCodeWrites, 2);
}

}  // namespace

namespace {

TEST(BootFlowRepeat, StackUseIsTheSameInEveryBootOfOneBoard) {
  const uint32_t first = BootWith({}).stackBytes;
  for (int boot = 0; boot < 3; ++boot) EXPECT_EQ(BootWith({}).stackBytes, first) << boot;
}

}  // namespace

namespace {

// Test-only entry point: keeps what the PEI core hands it.
EFI_PEI_FILE_HANDLE enteredWithFile = nullptr;
EFI_STATUS EFIAPI RecordingEntry(EFI_PEI_FILE_HANDLE file, PeiServicesPtr) {
  const auto* header = static_cast<const EFI_FFS_FILE_HEADER*>(file);
  // The temporary RAM and the volumes are gone once the boot returns: look now.
  enteredWithFile = header != nullptr && header->Type == EFI_FV_FILETYPE_PEIM &&
                            std::memcmp(&header->Name, &platform::DefaultModuleFileGuid, sizeof(EFI_GUID)) == 0
                        ? file
                        : nullptr;
  return EFI_SUCCESS;
}

TEST(BootFlowEntry, TheEntryPointIsGivenTheModulesOwnFile) {
  platform::ModuleImage image;
  image.entryPoint = &RecordingEntry;
  (void)platform::Boot(platform::DefaultBoard(), image);
  EXPECT_NE(enteredWithFile, nullptr);
}

}  // namespace
