// The crash-log SRAM at 0:20:2: its BAR and memory decode gating the window, all ones where nothing
// decodes, and the board's regions and region table laid out in it.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

uint32_t Config(uint16_t reg) { return PciEcamWindow::Base + CrashLogSram::Location().WindowOffset() + reg; }

TEST(CrashLogSramTest, TheWindowDecodesOnlyAtASetBarWithMemoryDecodeOn) {
  Machine machine;
  CrashLogSramSettings settings;
  // Offset, length in dwords and fill value: 0x100 and 0x104 hold 0x11223344, and 0x108 behind
  // them reads zero.
  settings.regions = {{0x100, 2, 0x11223344}};
  CrashLogSram& sram = machine.Emplace<CrashLogSram>(machine, settings);
  EXPECT_EQ(machine.MemRead(Config(0x00), AccessWidth::Word), 0x8086u);
  // No BAR is set yet, so nothing claims this address.
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0xFFFFFFFFu);

  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xFE600000);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0xFFFFFFFFu) << "decode still off";
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  EXPECT_EQ(sram.DecodeBase(), 0xFE600000u);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0x11223344u);
  EXPECT_EQ(machine.MemRead(0xFE600108, AccessWidth::Dword), 0u);
  // The last dword of the window, 0xFE600000 + 0x20000 - 4. It decodes, but no region covers it,
  // so it reads zero and not all ones.
  EXPECT_EQ(machine.MemRead(0xFE61FFFC, AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.MemRead(0xFE620000, AccessWidth::Dword), 0xFFFFFFFFu) << "past the 128 KiB window";

  // Moving the BAR while decode is on takes effect at once: the contents follow to the new base
  // and the old address reads all ones again.
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xFE700000);
  EXPECT_EQ(machine.MemRead(0xFE700100, AccessWidth::Dword), 0x11223344u);
  EXPECT_EQ(machine.MemRead(0xFE600100, AccessWidth::Dword), 0xFFFFFFFFu);

  // Each gate is now closed alone: first decode off with the BAR still set, then decode on with a
  // zero BAR. Either one leaves no decode base.
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0000);
  EXPECT_FALSE(sram.DecodeBase().has_value());
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0);
  EXPECT_FALSE(sram.DecodeBase().has_value());
}

TEST(CrashLogSramTest, MechanismOneDiscoveryPlacesTheBoardsTableWhereItSays) {
  Machine machine;
  ChipsetSettings settings;
  // The 0x80 placed from bit 48 up is the table's offset in the SRAM: the entry count is read
  // there, and the entries follow from 0x84.
  settings.pmc.crashLogDiscovery = 1u | (1u << 2) | (uint64_t{0x80} << 48);
  settings.crashLogSram.regions = {{0x200, 4, 7}, {0x300, 0x10, 8}};
  Chipset chipset = InstallChipset(machine, settings);
  EXPECT_EQ(chipset.crashLogSram->Word(0x80), 2u);
  // An entry packs the region's length in dwords above its offset: 4 << 16 | 0x200.
  EXPECT_EQ(chipset.crashLogSram->Word(0x84), 0x00040200u);
  EXPECT_EQ(chipset.crashLogSram->Word(0x88), 0x00100300u);
  // 0x30C is the fourth of the sixteen dwords at 0x300, so the fill value reaches past the
  // region's first word.
  EXPECT_EQ(chipset.crashLogSram->Word(0x30C), 8u);

  // An explicit count replaces the number of regions in the table header. A reader of the table
  // can so be given a count far beyond the two entries that exist.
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
  // The same two writes that open the window of a present function have no effect here.
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xFE600000);
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  EXPECT_FALSE(sram.DecodeBase().has_value());
}

}  // namespace
}  // namespace platform
