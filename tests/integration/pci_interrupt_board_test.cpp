// The board's PCI interrupt data file, built into flash volumes as a boot builds them and changed
// with --set, read by AssignPciInterrupts through the PEI core's volume and file services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/board_policy/pci_interrupts.h"
#include "module/pi/pch_interrupt_block.h"
#include "platform/board/default_board.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "platform/firmware/flash_volumes.h"
#include "platform/firmware/volume_services.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tests/integration/boot_test_support.h"
#include "tests/module/policy/policy_fixture.h"

namespace {

// Pin and line of the 20 default entries after the step, as "pin/line" words, over the board's
// volumes with these changes.
std::vector<uint16_t> RoutingAfter(const std::vector<std::string>& sets, const char* scenario = nullptr) {
  platform::BoardDescription board = platform::DefaultBoard();
  if (scenario != nullptr) platform::ApplyScenarioFile(board, scenario);
  for (const std::string& change : sets) platform::ApplySetOption(board, change);
  const platform::FlashVolumes flash = platform::FlashVolumes::Build(board.volumes);
  policy_test::PolicyPlatform fixture;
  EXPECT_EQ(platform::PublishVolumes(fixture.Core(), flash.CoreVolumes(), flash.CoreRecordOf(board.moduleVolume)),
            EFI_SUCCESS);
  PolicyTable* const table = fixture.Silicon().Table(PolicyStage::PostMem);
  fixture.Run([table] { AssignPciInterrupts(table); });
  std::vector<uint16_t> routing;
  for (size_t j = 0; j < 20; ++j)
    routing.push_back(static_cast<uint16_t>(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(j) + 2, 2)));
  return routing;
}

uint16_t Routed(uint8_t pin, uint8_t line) { return static_cast<uint16_t>(pin | (line << 8)); }

const std::vector<uint16_t> Defaults = {
    Routed(1, 0xFF), Routed(2, 0xFF), Routed(3, 0xFF), Routed(4, 0xFF), Routed(1, 0xFF), Routed(2, 0xFF), Routed(3, 0xFF),
    Routed(4, 0xFF), Routed(1, 0xFF), Routed(1, 0xFF), Routed(1, 0xFF), Routed(1, 0xFF), Routed(2, 0xFF), Routed(3, 0xFF),
    Routed(1, 0xFF), Routed(1, 0xFF), Routed(1, 0xFF), Routed(3, 0xFF), Routed(1, 0xFF), Routed(4, 0xFF)};

const std::vector<uint16_t> DefaultBoardRouting = {
    Routed(1, 11), Routed(2, 10), Routed(3, 11), Routed(4, 10), Routed(1, 10), Routed(2, 11), Routed(3, 10),
    Routed(4, 11), Routed(1, 11), Routed(1, 10), Routed(1, 5),  Routed(1, 3),  Routed(2, 4),  Routed(3, 5),
    Routed(1, 10), Routed(1, 11), Routed(1, 5),  Routed(3, 11), Routed(1, 7),  Routed(2, 10)};

TEST(PciInterruptBoard, TheBoardsFileRoutesTheSiliconDefaults) {
  struct Case {
    const char* what;
    std::vector<std::string> sets;
    std::vector<uint16_t> expected;
  };
  std::vector<uint16_t> firstTwo = Defaults;
  for (size_t j = 0; j < 8; ++j) firstTwo[j] = DefaultBoardRouting[j];
  std::vector<uint16_t> smbusByNumber = DefaultBoardRouting;
  smbusByNumber[19] = Routed(4, 3);
  const Case cases[] = {
      {"the default board", {}, DefaultBoardRouting},
      {"a count past the data", {"pci-data-trailing=0", "pci-data-count=1000"}, DefaultBoardRouting},
      {"a count of two records", {"pci-data-count=2"}, firstTwo},
      {"the table far into the data", {"pci-data-offset=0x8000"}, DefaultBoardRouting},
      {"more data than the pool hands out", {"pci-data-trailing=0x10000"}, Defaults},
      {"no signature", {"pci-data-signature=off"}, Defaults},
      {"no file", {"pci-data-file=none"}, Defaults},
      {"no records", {"pci-data=none"}, Defaults},
      {"the SMBus record removed", {"pci-data:11=none"}, smbusByNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoutingAfter(c.sets), c.expected);
  }
  EXPECT_EQ(RoutingAfter({}, "scenarios/pci-data-truncated.toml"), smbusByNumber);
}

}  // namespace

// A whole boot runs the step in the board sequence: the report holds the entries as the silicon
// code receives them at the end of PEI, and a comparison names the entry that another board's
// data routes differently.
TEST(PciInterruptBoard, BootReportAndDiffShowTheEntries) {
  const platform::BootReport base = BootWith({});
  ASSERT_TRUE(base.pciInterrupts.blockFound);
  EXPECT_EQ(base.pciInterrupts.count, 20);
  ASSERT_EQ(base.pciInterrupts.entries.size(), 20u);
  std::vector<uint16_t> routing;
  for (const platform::PciInterruptEntryReport& entry : base.pciInterrupts.entries)
    routing.push_back(Routed(entry.pin, entry.line));
  EXPECT_EQ(routing, DefaultBoardRouting);
  EXPECT_EQ(base.pciInterrupts.entries[17], (platform::PciInterruptEntryReport{0x1C, 2, 3, 11}));
  EXPECT_NE(platform::ReportToText(base).find("0x1C.2 INTC line 11"), std::string::npos);
  EXPECT_EQ(platform::ReportToJson(base)["pciInterrupts"]["entries"][17]["pin"], "INTC");

  // Record 8 is device 0x1C's function 0: its INTC line moves to 7.
  const platform::BootReport other = BootWith({"pci-data:8=0:0x1C.0:5,10,7,7"});
  const platform::ReportDiff diff = platform::DiffReports(base, other);
  ASSERT_EQ(diff.pciInterrupts.size(), 1u);
  EXPECT_EQ(diff.pciInterrupts[0].after, (platform::PciInterruptEntryReport{0x1C, 2, 3, 7}));
  EXPECT_NE(platform::ReportDiffToText(diff).find("0x1C.2 INTC line 11 -> 0x1C.2 INTC line 7"), std::string::npos);
}
