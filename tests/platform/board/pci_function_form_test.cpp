// The board's own PCI functions, their capability lists and the subsystem-ID tables of other
// modules in the --set notation and in scenario files; refusals say why and change nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/pci_function_form.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "platform/firmware/ssid_table_ppis.h"
#include "platform/machine/machine.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

using board_test::ExpectSameBoard;

// Looks on bus 0 only and returns nullptr when nothing matches. The pointer leads into the board's
// own list, so a later option that adds or removes a function can invalidate it; look the function
// up again after a change.
const BoardPciFunctionSettings* Described(const BoardDescription& board, uint8_t device, uint8_t function) {
  for (const BoardPciFunctionSettings& f : board.chipset.boardFunctions)
    if (f.bus == 0 && f.device == device && f.function == function) return &f;
  return nullptr;
}

TEST(PciFunctionForm, DescribesAFunctionWithItsFieldsAndList) {
  BoardDescription board = DefaultBoard();
  // Giving the function a name is what creates it. This has to come first, because setting a field
  // or a list of a function the board does not describe is refused.
  ApplySetOption(board, "pci-function:0:29.0=PCIe root port 9");
  ApplySetOption(board, "pci-function:0:29.0.did=0x4DB8");
  ApplySetOption(board, "pci-function:0:29.0.class=0x06040001");
  ApplySetOption(board, "pci-function:0:29.0.header=0x81");
  // Entries are OFF:ID:NEXT, and the space after a comma is optional. The list runs 0x40, 0x80,
  // 0x90 and ends with next 0.
  ApplySetOption(board, "pci-caps:0:29.0=0x40:0x10:0x80, 0x80:0x05:0x90,0x90:0x0D:0");
  const BoardPciFunctionSettings* f = Described(board, 29, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name, "PCIe root port 9");
  EXPECT_EQ(f->deviceId, 0x4DB8);
  EXPECT_EQ(f->capabilities, (std::vector<PciCapability>{{0x40, 0x10, 0x80}, {0x80, 0x05, 0x90}, {0x90, 0x0D, 0}}));

  Machine machine;
  InstallChipset(machine, board.chipset);
  // Memory-mapped configuration space gives each device 32 KiB, so device 29 on bus 0 is at 29 <<
  // 15 = 0xE8000, or 0xC00E8000 with the base.
  const uint32_t config = 0xC0000000 + (29u << 15);
  // Vendor ID 0x8086 is in the low half and the device ID set above in the high half.
  EXPECT_EQ(machine.MemRead(config, AccessWidth::Dword), 0x4DB88086u);
  // No option has set the pointer so far; 0x40 is derived from the first entry of the list.
  EXPECT_EQ(machine.MemRead(config + 0x34, AccessWidth::Byte), 0x40u);
  // Low byte is the capability ID 0x0D, high byte the next pointer 0.
  EXPECT_EQ(machine.MemRead(config + 0x90, AccessWidth::Word), 0x000Du);

  // Explicit values override what the list implies, even when they contradict it: status 0 denies
  // a list that is still there, and the pointer skips its first entry.
  ApplySetOption(board, "pci-function:0:29.0.status=0");
  ApplySetOption(board, "pci-function:0:29.0.cap-pointer=0x80");
  EXPECT_EQ(Described(board, 29, 0)->StatusValue(), 0);
  EXPECT_EQ(Described(board, 29, 0)->CapabilityPointerValue(), 0x80);
  ApplySetOption(board, "pci-function:0:29.0.status=auto");
  // Back on auto, the status again follows from the list: 0x10 is the capabilities-list bit.
  EXPECT_EQ(Described(board, 29, 0)->StatusValue(), 0x10);

  ApplySetOption(board, "pci-function:0:29.0=none");
  // Removing the function takes its fields, overrides and capability list along, so nothing of the
  // earlier options remains on the board.
  ExpectSameBoard(board, DefaultBoard());
}

TEST(PciFunctionForm, RefusalsSayWhyAndChangeNothing) {
  const struct {
    const char* change;
    const char* message;
  } cases[] = {
      {"pci-function:0:31.0=bridge", "PCI function 0:31.0 has a device model of its own"},
      {"pci-function:0:29.0.did=1", "the board describes no function at 0:29.0"},
      {"pci-function:0:2.0.colour=1", "unknown field 'colour'"},
      {"pci-function:0:2.0.did=0x10000", "did 0x10000 is larger than 0xFFFF"},
      {"pci-function:0:32.0=x", "device 32 is larger than 0x1F"},
      {"pci-function:0:2=x", "location '0:2' is not B:D.F"},
      {"pci-caps:0:2.0=0x40:0x01", "capability '0x40:0x01' is not OFF:ID:NEXT"},
      {"pci-caps:0:2.0=0x42:0x01:0", "capability at 0x42 is not dword aligned"},
      {"pci-caps:0:2.0=0x40:0x0D:0,0x44:0x01:0", "capabilities at 0x40 and 0x44 overlap"},
      {"pci-caps:0:2.0=0x0C:0x01:0", "overlaps the header register at 0x0c"},
      {"pci-caps:0:2.0=0x30:0x10:0", "capability at 0x30 lies in the header"},
      {"pci-caps:0:2.0=0x40:0x01:0x80,0x3C:0x05:0", "capability at 0x3c lies in the header"},
      {"ssid-table:gfx=0@0:2.0", "unknown table 'gfx'"},
      {"ssid-table:sa=0x1", "entry '0x1' is not V@B:D.F"},
      {"ssid-table:sa=0x1@0:2.0*5000", "repeat count 5000 is larger than 0x1000"},
      {"ssid-table-end:sa=open", "the board hands in no sa table"},
      {"ssid-table-end:pch=closed", "'closed' is not terminated or open"},
  };
  for (const auto& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.message);
}

TEST(SsidTableForm, EntriesRepeatsAndTheTwoKindsOfEmpty) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "ssid-table:sa=0x11112222@0:2.0, 0xFFFFFFFF@0:4.0*2, 5@1:40.9");
  ASSERT_TRUE(board.saSsidTable);
  EXPECT_EQ(board.saSsidTable->entries,
            (std::vector<BoardDescription::SsidTableEntry>{
                {0x00020000, 0x11112222}, {0x00040000, 0xFFFFFFFF}, {0x00040000, 0xFFFFFFFF}, {0x01280900, 5}}));
  EXPECT_FALSE(board.pchSsidTable);

  // Open needs the 70 entries the module may read.
  board_test::ExpectRefused(ApplySetOption, "ssid-table-end:sa=open", "at least 70 entries", {}, board);
  ApplySetOption(board, "ssid-table:sa=1@0:2.0*71");
  ApplySetOption(board, "ssid-table-end:sa=open");
  ApplySetOption(board, "ssid-table:pch=null");
  SsidTablePpis ppis(board);
  EXPECT_EQ(ppis.SaEntries().size(), 71u);  // no terminator
  EXPECT_TRUE(ppis.PchEntries().empty());

  // A new list keeps the table's end, and an open empty table is refused.
  EXPECT_THROW(ApplySetOption(board, "ssid-table:sa=empty"), InputError);
  EXPECT_EQ(board.saSsidTable->entries.size(), 71u);
  ApplySetOption(board, "ssid-table-end:sa=terminated");
  ApplySetOption(board, "ssid-table:sa=empty");
  EXPECT_EQ(SsidTablePpis(board).SaEntries().size(), 1u);  // the terminator alone
  ApplySetOption(board, "ssid-table:sa=none");
  EXPECT_FALSE(board.saSsidTable);
}

TEST(SsidTableForm, TheStandInInstallsOnlyTheTablesTheBoardGives) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "ssid-table:pch=0x12345678@0:23.0");
  SsidTablePpis ppis(board);
  EXPECT_TRUE(ppis.SaEntries().empty());
  // One entry from the option and the terminator added after it. Device 23 is 0x17, hence
  // 0x00170000.
  ASSERT_EQ(ppis.PchEntries().size(), 2u);
  EXPECT_EQ(ppis.PchEntries()[0].AddressLow, 0x00170000u);
  EXPECT_EQ(ppis.PchEntries()[0].Value, 0x12345678u);
  EXPECT_TRUE(SsidTableEnd(ppis.PchEntries()[1]));

  Machine machine;
  PeiCore core(machine, PeiCoreSettings{});
  // Reports success even though there is no sa table to install, so the status cannot tell whether
  // the PPI is there; the IsInstalled checks do.
  ASSERT_EQ(ppis.InstallSaTable(core), EFI_SUCCESS);
  ASSERT_EQ(ppis.InstallPchTable(core), EFI_SUCCESS);
  EXPECT_FALSE(core.IsInstalled(SaSsidTablePpiGuid));
  ASSERT_TRUE(core.IsInstalled(PchSsidTablePpiGuid));
  const auto* ppi = static_cast<const PchSsidTablePpi*>(core.FindPpi(PchSsidTablePpiGuid));
  EXPECT_EQ(ppi->Reserved, 0u);
  // The PPI points straight at the entries held by ppis, so ppis has to outlive every use of the
  // installed table.
  EXPECT_EQ(ppi->Table, ppis.PchEntries().data());
}

TEST(PciFunctionForm, ScenarioTablesSayWhatTheSetsSay) {
  BoardDescription fromFile = DefaultBoard();
  ApplyScenarioText(fromFile,
                    "[pci-function]\n\"0:29.0\" = \"root port\"\n\"0:29.0.class\" = 0x06040000\n"
                    "[pci-caps]\n\"0:29.0\" = \"0x40:0x0D:0x40\"\n"
                    "[ssid-table]\nsa = \"0x1@0:2.0*70\"\n[ssid-table-end]\nsa = \"open\"\n",
                    "test.toml");
  BoardDescription fromSets = DefaultBoard();
  ApplySetOption(fromSets, "pci-function:0:29.0=root port");
  ApplySetOption(fromSets, "pci-function:0:29.0.class=0x06040000");
  ApplySetOption(fromSets, "pci-caps:0:29.0=0x40:0x0D:0x40");
  ApplySetOption(fromSets, "ssid-table:sa=0x1@0:2.0*70");
  ApplySetOption(fromSets, "ssid-table-end:sa=open");
  ExpectSameBoard(fromFile, fromSets);
  EXPECT_NE(Described(fromFile, 29, 0), nullptr);

  board_test::ExpectRefused(board_test::TestScenario, "[pci-caps]\n\"0:2.0\" = \"0x38:0x0D:0\"\n",
                            "capability at 0x38 lies in the header", "test.toml:2:");
}

TEST(PciFunctionForm, TheExampleScenarioDescribesItsRootPorts) {
  BoardDescription board = DefaultBoard();
  // The path is relative, so the test has to run from the directory that holds scenarios.
  ApplyScenarioFile(board, "scenarios/subsystem-ids.toml");
  ASSERT_NE(Described(board, 29, 0), nullptr);
  EXPECT_EQ(Described(board, 29, 0)->capabilities.back(), (PciCapability{0x88, 0x0D, 0}));
  // Next is 0x40 and not 0, so this list does not end at its last entry, while the one of function
  // 0 does.
  EXPECT_EQ(Described(board, 29, 1)->capabilities.back(), (PciCapability{0x80, 0x05, 0x40}));
  ASSERT_TRUE(board.saSsidTable);
  EXPECT_EQ(board.saSsidTable->entries.size(), 3u);
  // nullopt means that the check found no problem with the functions as a whole.
  EXPECT_EQ(BoardFunctionsProblem(board.chipset), std::nullopt);
}

}  // namespace
}  // namespace platform
