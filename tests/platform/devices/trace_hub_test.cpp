// The trace hubs' BAR decode, hiding and absence, and the ME's trace-lock status, through the
// configuration window and the memory map.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Configuration registers are reached as plain memory: window base, plus the function's offset in
// the window, plus the register. The tests therefore use MemRead and MemWrite for configuration
// space and for the hub's own block alike.
uint32_t Config(PciLocation location, uint16_t reg) { return PciEcamWindow::Base + location.WindowOffset() + reg; }

// Each case programs one hub from scratch and compares the decoded base both as the hub reports it
// and as the memory map shows it. Bit 1 of the command register turns decoding on; the 0x0006 case
// shows that a further bit beside it does no harm.
TEST(TraceHubTest, RegisterBlockDecodesAtTheBarOnlyWhileDecodeIsOnAndTheBarIsSet) {
  struct Case {
    uint16_t command;
    uint32_t bar;
    uint32_t barHigh;
    // The base at which the block must answer, or nullopt when the hub must claim no memory.
    std::optional<uint32_t> decodes;
  };
  const Case cases[] = {
      {0x0002, 0xFE100000, 0, 0xFE100000},
      {0x0006, 0x90000000, 0, 0x90000000},
      {0x0000, 0xFE100000, 0, std::nullopt},  // decode off
      {0x0002, 0x00000000, 0, std::nullopt},  // no base
      {0x0002, 0x000FFFFF, 0, std::nullopt},  // bits below 1 MiB are not part of the base
      {0x0002, 0xFE100000, 1, std::nullopt},  // above 4 GiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.command << " " << c.bar << " " << c.barHigh);
    Machine machine;
    TraceHub& hub = machine.Emplace<TraceHub>(machine, 1, TraceHubSettings{.status = 0x01000000});
    // Both halves of the base are written before the command register, so decoding starts with the
    // complete address and never with a half-programmed one.
    machine.MemWrite(Config(hub.Location(), 0x14), AccessWidth::Dword, c.barHigh);
    machine.MemWrite(Config(hub.Location(), 0x10), AccessWidth::Dword, c.bar);
    machine.MemWrite(Config(hub.Location(), 0x04), AccessWidth::Byte, c.command);
    EXPECT_EQ(hub.BarDecodeBase(), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(machine.MemRead(*c.decodes + 0xE0, AccessWidth::Dword), 0x01000000u);
    }
    // The same fixed address is probed in every case. With the BAR at 0x90000000 it must not show
    // the status, so a hub that answered at 0xFE100000 whatever its BAR held would fail here.
    EXPECT_EQ(machine.MemRead(0xFE1000E0, AccessWidth::Dword) == 0x01000000u, c.decodes == 0xFE100000u);
  }
}

// The BAR is rewritten while decoding stays on: the block must answer at the new base at once and
// leave the old one empty.
TEST(TraceHubTest, BarWriteMovesTheBlock) {
  Machine machine;
  TraceHub& hub = machine.Emplace<TraceHub>(machine, 0, TraceHubSettings{.bar = 0xFAD00000, .status = 0x5A});
  machine.MemWrite(Config(hub.Location(), 0x04), AccessWidth::Word, 0x0002);
  EXPECT_EQ(machine.MemRead(0xFAD000E0, AccessWidth::Dword), 0x5Au);
  machine.MemWrite(Config(hub.Location(), 0x10), AccessWidth::Dword, 0x80000000);
  EXPECT_EQ(machine.MemRead(0x800000E0, AccessWidth::Dword), 0x5Au);
  // Cleared so that the single error counted below can only come from the read of the abandoned
  // address.
  machine.GuestErrors().Clear();
  EXPECT_EQ(machine.MemRead(0xFAD000E0, AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_EQ(machine.GuestErrors().CountContaining("nothing decodes"), 1u);
  // The BAR reads back its base bits only.
  machine.MemWrite(Config(hub.Location(), 0x10), AccessWidth::Dword, 0xFFFFFFFF);
  EXPECT_EQ(machine.MemRead(Config(hub.Location(), 0x10), AccessWidth::Dword), 0xFFF00000u);
}

// Three accesses each break a different rule, and each must leave its own message: a write to the
// status, a read of the wrong width, and a read of another offset in the block.
TEST(TraceHubTest, StatusIsReadOnlyAndOnlyModelledRegistersAnswer) {
  Machine machine;
  TraceHub& hub = machine.Emplace<TraceHub>(machine, 1, TraceHubSettings{.bar = 0xFE100000, .status = 0x01000000});
  machine.MemWrite(Config(hub.Location(), 0x04), AccessWidth::Word, 0x0002);
  machine.MemWrite(0xFE1000E0, AccessWidth::Dword, 0);
  EXPECT_EQ(hub.Status(), 0x01000000u);
  // The top byte of the status is 0x01, so a model that sliced the register for narrow reads would
  // return 1. The 0 shows that the access was refused.
  EXPECT_EQ(machine.MemRead(0xFE1000E3, AccessWidth::Byte), 0u);
  EXPECT_EQ(machine.MemRead(0xFE100010, AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("read-only bits"), 1u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("takes 4-byte accesses only"), 1u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("unmodelled register"), 1u);
}

// Hidden and absent hubs look the same in configuration space, where both read all ones. They
// differ in memory: a hidden hub can still answer at its preset base, an absent one cannot even
// when fixedDecodes is set.
TEST(TraceHubTest, HiddenAndAbsentHubs) {
  struct Case {
    DevicePresence presence;
    // Whether the preset base answers although configuration space can no longer turn decoding on.
    bool fixedDecodes;
    uint32_t fixedWord;
  };
  const Case cases[] = {
      {DevicePresence::Hidden, true, 0x01000000},
      {DevicePresence::Hidden, false, 0xFFFFFFFF},
      {DevicePresence::Absent, true, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.presence) << " " << c.fixedDecodes);
    Machine machine;
    ChipsetSettings settings;
    settings.traceHubs[0] = TraceHubSettings{c.presence, 0xFAD00000, 0x01000000, c.fixedDecodes};
    const Chipset chipset = InstallChipset(machine, settings);
    const PciLocation location = TraceHub::LocationOf(0);
    EXPECT_EQ(machine.MemRead(Config(location, 0), AccessWidth::Word), 0xFFFFu);
    machine.MemWrite(Config(location, 0x04), AccessWidth::Word, 0x0002);  // vanishes
    // The command write above had no effect, so what answers here depends on the settings alone:
    // 0x01000000 for the hidden hub with a fixed decode, all ones for the other two.
    EXPECT_EQ(machine.MemRead(0xFAD000E0, AccessWidth::Dword), c.fixedWord);
    // A hidden hub still exists as an object in the chipset; the pointer is null only for an
    // absent one.
    EXPECT_EQ(chipset.traceHubs[0] == nullptr, c.presence == DevicePresence::Absent);
  }
}

// Pins what a chipset installed without settings looks like, so a changed default shows up here.
// Both hubs are visible but have a BAR of 0, hence no decode.
TEST(ChipsetTest, DefaultsAreDocumented) {
  Machine machine;
  const Chipset chipset = InstallChipset(machine);
  ASSERT_NE(chipset.p2sb, nullptr);
  ASSERT_NE(chipset.me, nullptr);
  EXPECT_EQ(machine.MemRead(Config(P2sbBridge::Location, 0), AccessWidth::Word), 0x8086u);
  EXPECT_EQ(chipset.p2sb->WindowBase(), 0xFD000000u);
  for (unsigned index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    ASSERT_NE(chipset.traceHubs[index], nullptr);
    EXPECT_EQ(machine.MemRead(Config(TraceHub::LocationOf(index), 0), AccessWidth::Word), 0x8086u);
    EXPECT_EQ(machine.MemRead(Config(TraceHub::LocationOf(index), 0x10), AccessWidth::Dword), 0u);
    EXPECT_EQ(chipset.traceHubs[index]->Status(), 0u);
    EXPECT_EQ(chipset.traceHubs[index]->BarDecodeBase(), std::nullopt);
  }
  EXPECT_EQ(machine.MemRead(Config(ManagementEngine::Location, 0x6C), AccessWidth::Dword), 0u);
  // No time has been advanced on this machine, so the timer still reads 0.
  EXPECT_EQ(machine.IoRead(PmTimer::Port, AccessWidth::Dword), 0u);
  // Comes last on purpose: none of the reads above may have raised a guest error.
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST(ChipsetTest, MeStatusAndAbsence) {
  {
    Machine machine;
    ChipsetSettings settings;
    settings.me.status6C = ManagementEngine::StatusTraceLocked;
    InstallChipset(machine, settings);
    // The locked status reads as 2 and survives the write of 0 that follows, so the guest cannot
    // clear it.
    EXPECT_EQ(machine.MemRead(Config(ManagementEngine::Location, 0x6C), AccessWidth::Dword), 2u);
    machine.MemWrite(Config(ManagementEngine::Location, 0x6C), AccessWidth::Dword, 0);
    EXPECT_EQ(machine.MemRead(Config(ManagementEngine::Location, 0x6C), AccessWidth::Dword), 2u);
  }
  {
    Machine machine;
    ChipsetSettings settings;
    settings.me.present = false;
    settings.p2sb.presence = DevicePresence::Hidden;
    const Chipset chipset = InstallChipset(machine, settings);
    EXPECT_EQ(chipset.me, nullptr);
    EXPECT_EQ(machine.MemRead(Config(ManagementEngine::Location, 0), AccessWidth::Dword), 0xFFFFFFFFu);
    // A hidden bridge reads all ones, just as the absent engine does above.
    EXPECT_EQ(machine.MemRead(Config(P2sbBridge::Location, 0), AccessWidth::Word), 0xFFFFu);
  }
}

}  // namespace
}  // namespace platform
