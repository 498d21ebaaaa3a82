// The board settings of the LPC decode set-up: pci:B:D.F=absent|present for every modelled
// function, the LPC decode registers and the SPI flash status as earlier firmware left them, and
// the same through a scenario's [pci] table.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "platform/machine/machine.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

using board_test::ExpectSameBoard;

// Each function goes absent, present, absent again on a fresh default board. Starting with absent
// makes the sequence the same for a function the default board has and for one it lacks, such as
// 0:20.3.
TEST(PciPresence, RemovesAndRestoresEveryModelledFunction) {
  const struct {
    const char* location;
    // The settings record presence in two ways: a bool for functions such as the host bridge, a
    // DevicePresence for the trace hubs and p2sb. The callback hides the difference. For the
    // DevicePresence ones Hidden would count as present here, so this table does not pin the exact
    // state.
    std::function<bool(const ChipsetSettings&)> present;
  } cases[] = {
      {"0:0.0", [](const ChipsetSettings& c) { return c.hostBridge.present; }},
      {"0:9.0", [](const ChipsetSettings& c) { return c.traceHubs[0].presence != DevicePresence::Absent; }},
      {"0:20.2", [](const ChipsetSettings& c) { return c.crashLogSram.present; }},
      {"0:20.3", [](const ChipsetSettings& c) { return c.cnvi.present; }},
      {"0:22.0", [](const ChipsetSettings& c) { return c.me.present; }},
      {"0:31.0", [](const ChipsetSettings& c) { return c.lpc.present; }},
      {"0:31.1", [](const ChipsetSettings& c) { return c.p2sb.presence != DevicePresence::Absent; }},
      {"0:31.3", [](const ChipsetSettings& c) { return c.hda.present; }},
      {"0:31.7", [](const ChipsetSettings& c) { return c.traceHubs[1].presence != DevicePresence::Absent; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    BoardDescription board = DefaultBoard();
    ApplySetOption(board, fmt::format("pci:{}=absent", c.location));
    EXPECT_FALSE(c.present(board.chipset));
    // The snapshot is taken after the first removal, not from the default board, because the round
    // trip ends in the removed state. Anything that present changed and absent did not take back
    // shows up in the comparison.
    BoardDescription expected = board;
    ApplySetOption(board, fmt::format("pci:{}=present", c.location));
    EXPECT_TRUE(c.present(board.chipset));
    ApplySetOption(board, fmt::format("pci:{}=absent", c.location));
    ExpectSameBoard(board, expected);
  }
}

// Follows two settings through InstallChipset to the devices it creates, so a setting that is
// stored but not honoured fails here.
TEST(PciPresence, ThePlatformBuildsWhatTheBoardSays) {
  BoardDescription board = DefaultBoard();
  // Without this check, a default board that already had the function would let the test pass even
  // if the setting did nothing.
  EXPECT_FALSE(board.chipset.cnvi.present);
  // Blanks around the parts and hex numbers are accepted: 0x14 is 20, so this is the same as
  // pci:0:20.3=present.
  ApplySetOption(board, "pci: 0x0 : 0x14 . 3 = present");
  ApplySetOption(board, "pci:0:31.1=absent");
  Machine machine;
  const Chipset chipset = InstallChipset(machine, board.chipset);
  EXPECT_NE(chipset.cnvi, nullptr);
  EXPECT_EQ(chipset.p2sb, nullptr);
  // lpcMirror has no setting of its own in this test; taking away 0:31.1 is expected to take it
  // away as well.
  EXPECT_EQ(chipset.lpcMirror, nullptr);
  // A read of the vendor ID through memory-mapped configuration space: base 0xC0000000, plus 20 <<
  // 15 = 0xA0000 for the device and 3 << 12 = 0x3000 for the function, register offset 0.
  EXPECT_EQ(machine.MemRead(0xC00A3000, AccessWidth::Word), 0x8086u);
}

// The pci: form has no word for hidden, so present has to mean Visible. Leaving a hidden function
// as it was would satisfy a check for "not Absent" but not this one.
TEST(PciPresence, PresentMakesAHiddenFunctionVisible) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "device:p2sb=hidden");
  ApplySetOption(board, "pci:0:31.1=present");
  EXPECT_EQ(board.chipset.p2sb.presence, DevicePresence::Visible);
}

TEST(LpcBoardSettings, DecodeRegistersAndFlashStatus) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "device:lpc.io-decode=0x1377");
  ApplySetOption(board, "device:lpc.decode-enables=0x3C00");
  ApplySetOption(board, "device:lpc.generic0=0x00040681");
  ApplySetOption(board, "device:lpc.generic3=0x00FCFFFD");
  ApplySetOption(board, "device:spi.hsfsts=0x4000");
  // Comparing the whole struct also covers generic1 and generic2, which must still be 0; a value
  // stored in the wrong slot would fail.
  EXPECT_EQ(board.chipset.lpc.decodes, (LpcDecodeValues{0x1377, 0x3C00, {0x00040681, 0, 0, 0x00FCFFFD}}));
  EXPECT_EQ(board.chipset.spi.status, 0x4000);
  // The default differs from 0x4000, so the line above shows a real change.
  EXPECT_EQ(DefaultBoard().chipset.spi.status, 0x6000);
}

TEST(LpcBoardSettings, RefusalsSayWhyAndChangeNothing) {
  const struct {
    const char* change;
    const char* reason;
  } cases[] = {
      {"pci:0:20.4=absent", "the board models no function at 0:20.4 (modelled: 0:0.0, 0:9.0, 0:20.2, 0:20.3"},
      {"pci:1:0.0=present", "no function at 1:0.0"},
      {"pci:0:20.3=hidden", "state 'hidden' is not absent or present"},
      {"pci:0:20.3", "missing '='"},
      {"pci:0:20=absent", "location '0:20' is not B:D.F"},
      {"pci:0.20:3=absent", "is not B:D.F"},
      {"pci:0:32.0=absent", "device 32 is larger than 31"},
      {"pci:0:20.8=absent", "function 8 is larger than 7"},
      {"pci:256:0.0=absent", "bus 256 is larger than 255"},
      {"pci:x:20.3=absent", "bus 'x'"},
      {"pci:0:20.=absent", "function ''"},
      {"device:lpc.io-decode=0x0008", "sets bits that lpc.io-decode does not have (its bits: 0x1377)"},
      {"device:lpc.decode-enables=0x10000", "does not fit"},
      {"device:lpc.generic1=0x00FC0202", "sets bits that lpc.generic1 does not have"},
      {"device:lpc.generic4=1", "lpc has no field 'generic4'"},
      {"device:lpc.id=1", "its device ID is pch-did="},
      {"device:spi=absent", "the SPI controller is always there"},
      {"device:spi.hsfsts=0x10000", "does not fit"},
      {"device:spi.hsfctl=1", "spi has no field 'hsfctl'"},
  };
  for (const auto& c : cases) board_test::ExpectRefused(ApplySetOption, c.change, c.reason);
}

TEST(LpcBoardSettings, TheScenarioPciTableSaysWhatPciSetsSay) {
  BoardDescription fromFile = DefaultBoard();
  ApplyScenarioText(fromFile, "[pci]\n\"0:20.3\" = \"present\"\n\"0:22.0\" = \"absent\"\n", "test.toml");
  BoardDescription fromSets = DefaultBoard();
  ApplySetOption(fromSets, "pci:0:20.3=present");
  ApplySetOption(fromSets, "pci:0:22.0=absent");
  ExpectSameBoard(fromFile, fromSets);

  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"[pci]\n\"0:20.3\" = 1\n", "test.toml:2:12: pci.\"0:20.3\" must be the string \"absent\" or \"present\", not an integer"},
      {"[pci]\n\"0:20.4\" = \"absent\"\n", "test.toml:2:12: \"pci:0:20.4=absent\": the board models no function"},
      {"pci = 1\n", "test.toml:1:7: [pci] must be a table, not an integer"},
  };
  for (const auto& c : refused) board_test::ExpectRefused(board_test::TestScenario, c.text, c.message);
}

}  // namespace
}  // namespace platform
