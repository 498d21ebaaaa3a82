// The report's "rootPorts" key: each root port, its flag and the link checks it saw, captured
// after the module's check has run on every port, in JSON and text, and what peisim diff says.
#include <gtest/gtest.h>

#include <vector>

#include "tests/integration/boot_test_support.h"
#include "module/board_policy/root_port_link.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/stall_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"
#include "platform/report/capture/policy_capture.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "platform/report/json/root_port_json.h"
#include "platform/report/capture/root_port_capture.h"
#include "platform/report/text/root_port_text.h"
#include "tools/peisim/module_map.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;


// The default board with every kind of link, the check run on ports 0-7 as the board step runs
// it (port 5 not asked for by "PchSetup"), and the root ports captured afterwards.
std::vector<RootPortReport> CheckedPorts() {
  // Changes are applied to the description before InstallChipset, which builds the ports from it.
  // The last change swaps the functions of ports 6 and 7, so that a mix-up of port number and PCI
  // function shows in the results.
  BoardDescription board = DefaultBoard();
  for (const char* change : {"root-port:1=after-speed-change", "root-port:2=after-retrain", "root-port:3=after-slow-retrain",
                             "root-port:6=absent", "root-port-functions=0,1,2,3,4,5,7,6"})
    ApplySetOption(board, change);
  Machine machine;
  // The scope is a named object so that it lasts until the function returns; being declared after
  // the machine, it is destroyed before it.
  ActiveMachineScope scope(machine);
  const Chipset chipset = InstallChipset(machine, board.chipset);
  PeiCore core(machine);
  StallPpi stall;
  // The stall interface is handed to every link check, so it has to be installed before the checks
  // run.
  EXPECT_EQ(stall.Install(core), EFI_SUCCESS);
  SiliconCodeSettings settings;
  settings.installPolicyTriggerPpi = false;
  SiliconCode silicon(settings);
  // The tables must be built before silicon.Table is asked for the post-memory one that the check
  // receives.
  EXPECT_EQ(silicon.BuildTables(core), EFI_SUCCESS);
  std::vector<uint8_t> pchSetup(1919, 0);
  // The buffer starts zeroed, so nothing but the check bytes is set. Port 5 gets 0 and serves as
  // the port whose check was not requested.
  for (unsigned i = 0; i < RootPortCount; ++i) pchSetup[PchSetupRootPortCheckOffset + i] = i == 5 ? 0 : 1;
  // The lambda takes everything by reference, which works because the call finishes while the
  // locals are still alive.
  core.CallOnModuleStack([&] {
    for (unsigned i = 0; i < RootPortCount; ++i)
      CheckRootPortLink(core.ServicesLocation(), stall.Interface(), i, silicon.Table(PolicyStage::PostMem), pchSetup.data());
    return 0;
  });
  // The capture comes last because the flags are taken from the policy and the checks from the
  // chipset, and both are complete only after the loop.
  return CaptureRootPorts(chipset, CapturePolicy(silicon), machine.NowNs());
}

TEST(RootPortReport, GivesEachPortsFindingFlagAndCost) {
  const std::vector<RootPortReport> ports = CheckedPorts();
  ASSERT_EQ(ports.size(), 8u);
  struct Expected {
    bool present;
    // Ports 6 and 7 expect functions 7 and 6, the swap made in CheckedPorts.
    uint8_t function;
    uint8_t flag;
    std::optional<RootPortFinding> found;  // none: not checked
    uint64_t costUs;
  };
  const Expected expected[] = {
      {true, 0, 0, RootPortFinding::AtOnce, 0},
      {true, 1, 1, RootPortFinding::AfterSpeedChange, 800500},
      {true, 2, 0, RootPortFinding::AfterRetrain, 400500},
      {true, 3, 0, RootPortFinding::AfterSecondRetrain, 1201000},
      {true, 4, 0, RootPortFinding::AtOnce, 0},
      {true, 5, 0, std::nullopt, 0},
      {false, 7, 1, RootPortFinding::Never, 0},  // the check ran against nothing, so it never found a device
      {true, 6, 1, RootPortFinding::Never, 1201000},
  };
  for (unsigned i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const RootPortReport& port = ports[i];
    EXPECT_EQ(port.port, i);
    EXPECT_EQ(port.present, expected[i].present);
    EXPECT_EQ(port.function, expected[i].function);
    EXPECT_EQ(port.flag, expected[i].flag);
    // Port 5 was not asked for and port 6 is absent, so both must have no recorded check. The
    // finding and cost in port 6's row are therefore never compared; its flag of 1 is, above.
    if (!expected[i].found || !port.present) {
      EXPECT_TRUE(port.checks.empty());
      continue;
    }
    // Exactly one check per port is required, and the assertion also protects the element access
    // below.
    ASSERT_EQ(port.checks.size(), 1u);
    EXPECT_EQ(port.checks[0].bus, 1u);
    EXPECT_EQ(port.checks[0].found, *expected[i].found);
    EXPECT_EQ(port.checks[0].costUs, expected[i].costUs);
    EXPECT_TRUE(port.checks[0].returned);
  }
}

TEST(RootPortReport, TextAndJsonNameTheOutcome) {
  const std::vector<RootPortReport> ports = CheckedPorts();
  // The cost is printed in milliseconds with three decimals, so 800500 microseconds read as
  // 800.500 ms. The 1 after the dot in 0:28.1 is the PCI function, not the port number.
  EXPECT_EQ(RootPortLine(ports[1]),
            "root port 1 (0:28.1, link after-speed-change): flag 1; check on bus 1: found after speed change, 800.500 ms; "
            "device 8086:2723 (capabilities 0x40:0x01,0x50:0x05,0x70:0x10; its vendor ID read by the link check)");
  // A port that was not checked still lists its device, with "not read" showing that no vendor ID
  // read reached it.
  EXPECT_EQ(RootPortLine(ports[5]), "root port 5 (0:28.5, link never): flag 0, not checked; device 8086:2723 (capabilities "
                                    "0x40:0x01,0x50:0x05,0x70:0x10; not read)");
  EXPECT_EQ(RootPortLine(ports[6]), "root port 6: not on the board");
  // Port 7 sits on function 6, so the two numbers must not be interchanged. Its check ran to the
  // end without finding a device, hence a cost together with vendorIdRead false. The JSON keeps
  // the cost in microseconds.
  const json expected = {{"port", 7},
                         {"present", true},
                         {"function", 6},
                         {"link", "never"},
                         {"flag", 1},
                         {"checks", json::array({{{"bus", 1}, {"found", "never"}, {"costUs", 1201000}, {"returned", true}}})},
                         {"endpoint",
                          {{"vendorId", "0x8086"},
                           {"deviceId", "0x2723"},
                           {"capabilities", json::array({{{"offset", "0x40"}, {"id", "0x01"}},
                                                         {{"offset", "0x50"}, {"id", "0x05"}},
                                                         {{"offset", "0x70"}, {"id", "0x10"}}})},
                           {"lastNext", "0x00"},
                           {"vendorIdRead", false}}}};
  // The type is ordered_json, so the comparison covers the order of the keys as well as their
  // values.
  EXPECT_EQ(RootPortToJson(ports[7]), expected);
  const std::string text = RootPortsToText(ports);
  EXPECT_NE(text.find("PCI Express root ports\n"), std::string::npos);
  EXPECT_NE(text.find("  root port 3 (0:28.3, link after-slow-retrain): flag 0; check on bus 1: found after second retrain, 1201.000 ms; "
                      "device 8086:2723 (capabilities 0x40:0x01,0x50:0x05,0x70:0x10; its vendor ID read by the link check)\n"),
            std::string::npos)
      << text;
}

// A check the boot left open (bus numbers still lent) costs the time to the end of the boot.
TEST(RootPortReport, ACheckLeftOpenIsMarkedAndRunsToTheEndOfTheBoot) {
  Machine machine;
  const Chipset chipset = InstallChipset(machine);
  // The check starts 2 ms after the clock's starting point, so a cost counted from the start of
  // the boot would come out as 5000 instead of 3000.
  machine.AdvanceNs(2000000);
  // This is a configuration write to device 28, function 0, register 0x18, which holds a bridge's
  // bus numbers. The value 0x00020200 sets primary bus 0 and both secondary and subordinate bus 2;
  // the secondary one is the bus reported for the check.
  machine.MemWrite(PciEcamWindow::Base + (28u << 15) + 0x18, AccessWidth::Dword, 0x00020200);
  machine.AdvanceNs(3000000);
  // With no write that takes the numbers back, the time passed here closes the interval: 3000000
  // ns give 3000 microseconds.
  const std::vector<RootPortReport> ports = CaptureRootPorts(chipset, PolicyReport{}, machine.NowNs());
  ASSERT_EQ(ports[0].checks.size(), 1u);
  EXPECT_EQ(ports[0].checks[0].bus, 2u);
  EXPECT_FALSE(ports[0].checks[0].returned);
  EXPECT_EQ(ports[0].checks[0].costUs, 3000u);
  EXPECT_EQ(ports[0].checks[0].found, RootPortFinding::Never);  // nobody asked for the vendor ID
  // The policy report is empty, so the flag is unknown and must stay unset instead of reading as
  // 0.
  EXPECT_FALSE(ports[0].flag.has_value());
  EXPECT_NE(RootPortLine(ports[0]).find("(bus numbers still lent)"), std::string::npos);
}

TEST(RootPortReport, ABootReportsThePortsAndDiffComparesThem) {
  const BootReport base = BootWith({});
  // Port 2 is removed and the functions of ports 2 and 3 are swapped, which gives one port that
  // differs by presence and one that differs by function.
  const BootReport other = BootWith({"root-port:2=absent", "root-port-functions=0,1,3,2,4,5,6,7"});
  // An absent port keeps its place in the list, so the index still equals the port number; port 2
  // also keeps its configured function 3.
  ASSERT_EQ(other.rootPorts.size(), 8u);
  EXPECT_FALSE(other.rootPorts[2].present);
  EXPECT_EQ(other.rootPorts[2].function, 3u);
  EXPECT_EQ(ReportToJson(other)["rootPorts"][3]["function"], 2);
  EXPECT_EQ(ReportToJson(base)["rootPorts"][0]["flag"], 0);
  // The default board examines ports 0, 1 and 4; port 1's slot is empty.
  EXPECT_NE(ReportToText(base).find("  root port 4 (0:28.4, link present): flag 0; check on bus 1: found at once"),
            std::string::npos);
  EXPECT_NE(ReportToText(base).find("  root port 1 (0:28.1, link never): flag 1; check on bus 1: found never, 1201.000 ms"),
            std::string::npos);
  EXPECT_NE(ReportToText(base).find("  root port 5 (0:28.5, link never): flag 0, not checked; device 8086:2723"), std::string::npos);

  EXPECT_TRUE(DiffReports(base, base).Empty());
  const ReportDiff diff = DiffReports(base, other);
  // The six other ports are equal in both boots and must not be listed.
  ASSERT_EQ(diff.rootPorts.size(), 2u);
  EXPECT_EQ(diff.rootPorts[0].before.port, 2u);
  EXPECT_EQ(diff.rootPorts[1].after.function, 2u);
  const json ports = ReportDiffToJson(diff)["rootPorts"];
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0]["port"], 2);
  EXPECT_EQ(ports[0]["before"]["present"], true);
  EXPECT_EQ(ports[0]["after"]["present"], false);
  const std::string text = ReportDiffToText(diff);
  // Both sides are printed as full port lines, so a removed port still shows what was there
  // before.
  EXPECT_NE(text.find("  ~ root port 2 (0:28.2, link never): flag 0, not checked; device 8086:2723 (capabilities "
                      "0x40:0x01,0x50:0x05,0x70:0x10; not read)\n    -> root port 2: not on the board\n"),
            std::string::npos)
      << text;

  // Only a check's outcome differs: the diff still names the port.
  BootReport checked = base;
  // The added check has bus 1, no device found, 1201000 microseconds and its bus numbers returned.
  // Presence, function and flag stay as in base, so a comparison limited to those would miss it.
  checked.rootPorts[1].checks.push_back({1, RootPortFinding::Never, 1201000, true});
  const ReportDiff checkDiff = DiffReports(base, checked);
  ASSERT_EQ(checkDiff.rootPorts.size(), 1u);
  // The base boot already recorded a check on port 1, so the expected size is counted from there
  // and not fixed at one.
  EXPECT_EQ(checkDiff.rootPorts[0].after.checks.size(), base.rootPorts[1].checks.size() + 1);
}

}  // namespace
}  // namespace platform
