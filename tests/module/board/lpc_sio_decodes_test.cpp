// ConfigureSioDecodes: the Super I/O settings "NV_SIO0_LD0" to "NV_SIO0_LD2" read through the
// variable PPI and turned into LPC decodes, in the bridge at 0:31:0 and its copies behind port 0x88.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "module/board/sio_decodes.h"
#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

using platform::AccessKind;
using platform::LpcDecodeValues;

constexpr LpcDecodeValues Closed{};
constexpr LpcDecodeValues BothSerial{0x0070, 0x0003, {0x00FC0201, 0, 0, 0}};

// A machine with the chipset, a PEI core and (unless left out) the variable PPI over a store that
// holds the settings given.
struct SioBoard {
  using Setting = std::optional<std::vector<uint8_t>>;  // nullopt: not stored

  SioBoard(Setting ld0, Setting ld1, Setting ld2, bool variablePpi = true) {
    if (ld0) store.Set("NV_SIO0_LD0", SioSetupGuid, *ld0);
    if (ld1) store.Set("NV_SIO0_LD1", SioSetupGuid, *ld1);
    if (ld2) store.Set("NV_SIO0_LD2", SioSetupGuid, *ld2);
    if (variablePpi) EXPECT_EQ(variables.Install(core), EFI_SUCCESS);
  }

  // As the board step runs it: on the module's stack, filled with its pattern first.
  void Configure() {
    machine.Log().Clear();
    core.RefillStack();
    core.CallOnModuleStack([] { ConfigureSioDecodes(); });
  }

  // Both copies must agree: the module programs them alike.
  LpcDecodeValues Decodes() const {
    EXPECT_EQ(chipset.lpc->Decodes(), chipset.lpcMirror->Decodes());
    return chipset.lpc->Decodes();
  }
  size_t LpcAccesses() const {
    size_t count = 0;
    for (const auto& record : machine.Log().Entries())
      if ((record.kind == AccessKind::Io && record.address >= 0xCF8 && record.address <= 0xCFF) ||
          (record.kind == AccessKind::Memory && (record.address >> 16) == 0xFD88))
        ++count;
    return count;
  }

  platform::Machine machine;
  platform::ActiveMachineScope scope{machine};
  platform::Chipset chipset = platform::InstallChipset(machine);
  platform::PeiCore core{machine};
  platform::VariableStore store;
  platform::VariablePpi variables{store};
};

TEST(SioResourceChoice, SelectsTheBaseOfEachDevice) {
  const struct {
    uint8_t choice;
    uint16_t serial;
    uint16_t parallel;
  } cases[] = {{3, 0x2F8, 0x278}, {4, 0x3E8, 0x3BC}, {5, 0x2E8, 0x378}, {6, 0x3F8, 0x278}, {7, 0x3F8, 0x3BC},
               {0, 0x3F8, 0x378}, {2, 0x3F8, 0x378}, {8, 0x3F8, 0x378}, {0xFF, 0x3F8, 0x378}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.choice});
    EXPECT_EQ(SioSerialBase(c.choice), c.serial);
    EXPECT_EQ(SioParallelBase(c.choice), c.parallel);
  }
}

// The default board's menus leave the devices off with the standard resources chosen.
TEST(SioResourceChoice, TheDefaultBoardChoosesCom1Com2AndLpt1) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const struct {
    const char* name;
    uint16_t base;
  } devices[] = {{"NV_SIO0_LD0", 0x3F8}, {"NV_SIO0_LD1", 0x2F8}, {"NV_SIO0_LD2", 0x378}};
  for (const auto& device : devices) {
    SCOPED_TRACE(device.name);
    const platform::BoardVariable* stored = board.FindVariable(device.name);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::memcmp(&stored->vendor, &SioSetupGuid, sizeof(EFI_GUID)), 0);
    ASSERT_EQ(stored->bytes.size(), SioDeviceSettingSize);
    EXPECT_EQ(stored->bytes[SioDeviceEnabledByte], 0);
    const uint8_t choice = stored->bytes[SioDeviceResourceChoiceByte];
    EXPECT_EQ(device.base == 0x378 ? SioParallelBase(choice) : SioSerialBase(choice), device.base);
  }
}

TEST(ConfigureSioDecodes, EnabledDevicesOpenTheirDecodes) {
  const struct {
    const char* name;
    SioBoard::Setting ld0, ld1, ld2;
    LpcDecodeValues expected;
  } cases[] = {
      {"first serial port at 0x2F8", {{1, 3, 0}}, {{0, 3, 0}}, {{0, 5, 0}}, BothSerial},
      {"second serial port only", {{0, 6, 0}}, {{1, 4, 0}}, std::nullopt, BothSerial},
      {"both serial ports", {{1, 6, 0}}, {{1, 3, 0}}, {{0, 5, 0}}, BothSerial},
      {"parallel port, choice 6: 0x278", {{0, 6, 0}}, {{0, 3, 0}}, {{1, 6, 0}}, {0x0100, 0x0004, {}}},
      {"parallel port, choice 5: 0x378", {{0, 6, 0}}, {{0, 3, 0}}, {{1, 5, 0}}, {0x0000, 0x0004, {}}},
      {"parallel port, choice 4: 0x3BC", std::nullopt, std::nullopt, {{2, 4, 9}}, {0x0200, 0x0004, {}}},
      {"all three", {{1, 5, 0}}, {{1, 7, 0}}, {{1, 7, 0}}, {0x0270, 0x0007, {0x00FC0201, 0, 0, 0}}},
      {"all disabled", {{0, 6, 0}}, {{0, 3, 0}}, {{0, 5, 0}}, Closed},
      // A setting that does not fit the 3-byte read is not read at all.
      {"setting too long", {{1, 6, 0, 0}}, std::nullopt, {{1, 6, 0, 0}}, Closed},
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, Closed},
      {"a missing setting skips only its device", std::nullopt, std::nullopt, {{1, 3, 0}}, {0x0100, 0x0004, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SioBoard board(c.ld0, c.ld1, c.ld2);
    board.Configure();
    EXPECT_EQ(board.Decodes(), c.expected);
    if (c.expected == Closed) EXPECT_EQ(board.LpcAccesses(), 0u);
  }
}

TEST(ConfigureSioDecodes, ReadsEachSettingIntoThreeBytesUnderTheSuperIoGuid) {
  SioBoard board({{1, 3, 0}}, {{0, 3, 0}}, {{1, 5, 0}});
  board.Configure();
  const auto& reads = board.variables.Reads();
  ASSERT_EQ(reads.size(), 3u);
  const char16_t* names[] = {u"NV_SIO0_LD0", u"NV_SIO0_LD1", u"NV_SIO0_LD2"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reads[i].name, names[i]);
    EXPECT_EQ(std::memcmp(&reads[i].vendor, &SioSetupGuid, sizeof(EFI_GUID)), 0);
    EXPECT_EQ(reads[i].sizeAsked, 3u);
  }
}

// Both serial ports do the same programming twice; the second search finds range 0 holding 0x200
// and rewrites it rather than taking a second range.
TEST(ConfigureSioDecodes, TheSecondSerialPortRewritesTheFirstOnesRange) {
  SioBoard board({{1, 6, 0}}, {{1, 3, 0}}, std::nullopt);
  board.Configure();
  size_t rangeWrites = 0;
  for (const auto& record : board.machine.Log().Entries())
    if (record.kind == AccessKind::Memory && record.direction == platform::AccessDirection::Write &&
        record.address == 0xFD882730)
      ++rangeWrites;
  EXPECT_EQ(rangeWrites, 2u);
  EXPECT_EQ(board.Decodes(), BothSerial);
}

TEST(ConfigureSioDecodes, WithoutTheVariableServiceNothingIsTouched) {
  SioBoard board({{1, 6, 0}}, {{1, 3, 0}}, {{1, 5, 0}}, /*variablePpi=*/false);
  board.Configure();
  EXPECT_EQ(board.LpcAccesses(), 0u);
  EXPECT_EQ(board.Decodes(), Closed);
}

// A stored setting shorter than the read leaves zeros behind (the menu's default resource), not
// the choice that the device read before it left on the stack: here the parallel port would take
// the second serial port's choice 4 (0x3BC) instead of 0x378.
TEST(ConfigureSioDecodes, AShortSettingDoesNotInheritThePreviousDevicesChoice) {
  SioBoard board(std::nullopt, {{1, 4, 0}}, {{1}});
  board.Configure();
  EXPECT_EQ(board.Decodes(), (LpcDecodeValues{0x0070, 0x0007, {0x00FC0201, 0, 0, 0}}));
}

}  // namespace
