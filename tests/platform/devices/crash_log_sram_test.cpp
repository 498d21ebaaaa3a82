// The crash-log SRAM at 0:20:2: its BAR and memory decode gating the window, all ones where nothing
// decodes, and the board's regions and region table laid out in it.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Plays the guest that programs the crash-log SRAM: it sets BAR0 and the memory decode bit through
// configuration space, then reads the window in memory. The window answers only while decode is on
// and the BAR is not 0, and the order of those two writes decides whether a guest error is
// recorded. Other tests look at the SRAM words directly, to check the table and regions laid out
// from the settings, and at a function that is absent.
uint32_t Config(uint16_t reg) { return PciEcamWindow::Base + CrashLogSram::Location().WindowOffset() + reg; }

TEST(CrashLogSramTest, TheWindowDecodesOnlyAtASetBarWithMemoryDecodeOn) {
  Machine machine;
  CrashLogSramSettings settings;
  // A region is an offset, a count of dwords and the value that fills them. This one covers 0x100
  // and 0x104, so 0x108 reads 0 below.
  settings.regions = {{0x100, 2, 0x11223344}};
  CrashLogSram& sram = machine.Emplace<CrashLogSram>(machine, settings);
  EXPECT_EQ(machine.MemRead(Config(0x00), AccessWidth::Word), 0x8086u);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0xFFFFFFFFu);

  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xFE600000);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0xFFFFFFFFu) << "decode still off";
  // Bit 1 of the command register turns memory decode on.
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  EXPECT_EQ(sram.DecodeBase(), 0xFE600000u);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0x11223344u);
  EXPECT_EQ(machine.MemRead(0xFE600108, AccessWidth::Dword), 0u);
  // The last dword inside: 128 KiB is 0x20000, so the window ends just before 0xFE620000.
  EXPECT_EQ(machine.MemRead(0xFE61FFFC, AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.MemRead(0xFE620000, AccessWidth::Dword), 0xFFFFFFFFu) << "past the 128 KiB window";

  // Moving the BAR with decode still on takes effect at once: the new address answers and the old
  // one goes back to all ones.
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xFE700000);
  EXPECT_EQ(machine.MemRead(0xFE700100, AccessWidth::Dword), 0x11223344u);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0xFFFFFFFFu);

  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0000);
  EXPECT_FALSE(sram.DecodeBase().has_value());
  // Turns decode on again first, so that the missing base after the next write is due to the BAR
  // being 0 and not to decode being off.
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0);
  EXPECT_FALSE(sram.DecodeBase().has_value());
}

// Decode on with the base at 0 would make a real function claim the bottom of memory.
TEST(CrashLogSramTest, MemoryDecodeWithTheBarAtZeroIsAGuestError) {
  struct Write {
    uint16_t reg;
    AccessWidth width;
    uint32_t value;
  };
  const Write barSet{0x10, AccessWidth::Dword, 0xFE600000}, barCleared{0x10, AccessWidth::Dword, 0};
  const Write decodeOn{0x04, AccessWidth::Word, 0x0002}, decodeOff{0x04, AccessWidth::Word, 0x0000};
  // The error count follows entries into the state of decode on with BAR0 at 0, not the writes
  // made while in it. Two decodeOn writes in a row give 1, and in the last row only the first
  // write enters that state.
  struct Case {
    const char* what;
    std::vector<Write> writes;
    size_t errors;
  } cases[] = {
      {"BAR, decode on, decode off, BAR cleared", {barSet, decodeOn, decodeOff, barCleared}, 0},
      {"decode on before the BAR", {decodeOn, barSet, decodeOff, barCleared}, 1},
      {"BAR cleared before decode off", {barSet, decodeOn, barCleared, decodeOff}, 1},
      {"decode on through a dword write of command and status", {{0x04, AccessWidth::Dword, 0x0002}}, 1},
      {"decode written on again while the BAR stays 0 is one mistake", {decodeOn, decodeOn}, 1},
      {"decode on at 0, then placed and cleared again in order", {decodeOn, barSet, decodeOff, barCleared, barSet, decodeOn}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine;
    machine.Emplace<CrashLogSram>(machine);
    for (const Write& w : c.writes) machine.MemWrite(Config(w.reg), w.width, w.value);
    EXPECT_EQ(machine.GuestErrors().CountContaining("memory decode on with BAR0 at 0"), c.errors);
    // The total must match too, so that no other kind of guest error slips in.
    EXPECT_EQ(machine.GuestErrors().Messages().size(), c.errors);
  }
}

TEST(CrashLogSramTest, MechanismOneDiscoveryPlacesTheBoardsTableWhereItSays) {
  Machine machine;
  ChipsetSettings settings;
  // Places the table at offset 0x80, carried from bit 48 up. The uint64_t is needed because a
  // shift by 48 does not fit a 32-bit integer.
  settings.pmc.crashLogDiscovery = 1u | (1u << 2) | (uint64_t{0x80} << 48);
  settings.crashLogSram.regions = {{0x200, 4, 7}, {0x300, 0x10, 8}};
  Chipset chipset = InstallChipset(machine, settings);
  // The table starts with the number of regions, then one dword per region with the size in the
  // upper half and the offset in the lower: 4 dwords at 0x200 give 0x00040200.
  EXPECT_EQ(chipset.crashLogSram->Word(0x80), 2u);
  EXPECT_EQ(chipset.crashLogSram->Word(0x84), 0x00040200u);
  EXPECT_EQ(chipset.crashLogSram->Word(0x88), 0x00100300u);
  EXPECT_EQ(chipset.crashLogSram->Word(0x30C), 8u);

  // A given count replaces the real number of regions, so a board can have a table that claims
  // more than it holds.
  settings.crashLogSram.tableCount = 0xFFFFFFFF;
  Machine other;
  Chipset lying = InstallChipset(other, settings);
  EXPECT_EQ(lying.crashLogSram->Word(0x80), 0xFFFFFFFFu);
}

TEST(CrashLogSramTest, AnAbsentFunctionReadsAllOnesAndNeverDecodes) {
  Machine machine;
  CrashLogSramSettings settings;
  settings.present = false;
  CrashLogSram& sram = machine.Emplace<CrashLogSram>(machine, settings);
  EXPECT_EQ(machine.MemRead(Config(0x00), AccessWidth::Word), 0xFFFFu);
  // The same two writes that open the window of a present function must have no effect here.
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xFE600000);
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  EXPECT_FALSE(sram.DecodeBase().has_value());
}

}  // namespace
}  // namespace platform
