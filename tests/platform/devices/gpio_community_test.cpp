// The GPIO communities driven as a guest drives them: through the private-register window and by
// sideband message through the P2SB's registers, without the module's pad library.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/devices/chipset.h"
#include "platform/devices/gpio_community.h"
#include "platform/devices/gpio_register_map.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

constexpr uint32_t Config(uint16_t reg) { return PciEcamWindow::Base + P2sbBridge::Location.WindowOffset() + reg; }
// The port selects a 64 KiB slice of the window: port 0x6E and offset 0x7D0 give 0xFD6E07D0. An
// offset of more than 16 bits would run into the port's bits, so it must stay below 0x10000.
constexpr uint32_t Window(uint8_t port, uint32_t offset) { return 0xFD000000u | uint32_t{port} << 16 | offset; }

// ---- The register map against the layout of the group tables ----

TEST(GpioRegisterMapTest, TablesHaveTheirGroupsPadsAndUnlockEntries) {
  struct Case {
    GpioTableId table;
    size_t groups;
    unsigned pads;
    unsigned unlockEntries;  // pad count / 32 + 1 per group
    std::vector<uint8_t> ports;
  };
  const Case cases[] = {
      {GpioTableId::A, 18, 368, 20, {0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E}},
      {GpioTableId::B, 17, 348, 19, {0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E}},
      {GpioTableId::C, 20, 397, 22, {0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GpioTableLetter(c.table));
    const auto groups = GpioGroups(c.table);
    EXPECT_EQ(groups.size(), c.groups);
    unsigned pads = 0, entries = 0;
    for (const GpioGroupRow& row : groups) {
      pads += row.padCount;
      // Integer division: 26 pads need one entry and 92 pads need three. By this formula a group
      // of exactly 32 pads would take two entries, not one.
      entries += row.padCount / 32 + 1;
    }
    EXPECT_EQ(pads, c.pads);
    EXPECT_EQ(entries, c.unlockEntries);
    EXPECT_EQ(GpioCommunityPorts(c.table), c.ports);
  }
  // Rows with every kind of register and without SMI/NMI.
  const GpioGroupRow& a1 = GpioGroups(GpioTableId::A)[1];
  EXPECT_EQ(std::tuple(a1.port, a1.ownOffset, a1.hostOwnOffset, a1.gpeEnOffset, a1.smiEnOffset, a1.nmiEnOffset,
                       a1.cfgLockOffset, a1.txLockOffset, a1.padCfgOffset, a1.padCount),
            std::tuple(0x6E, 0x034, 0x0C8, 0x168, 0x1A8, 0x1E8, 0x090, 0x094, 0x7D0, 26));
  const GpioGroupRow& b11 = GpioGroups(GpioTableId::B)[11];
  // NoGpioRegister marks a register the group does not have, here the GPE enable. It must not be
  // used as an offset.
  EXPECT_EQ(std::tuple(b11.port, b11.gpeEnOffset, b11.cfgLockOffset, b11.padCfgOffset, b11.padCount),
            std::tuple(0x6B, NoGpioRegister, 0x088, 0x6F0, 92));
  const GpioGroupRow& c19 = GpioGroups(GpioTableId::C)[19];
  EXPECT_EQ(std::tuple(c19.port, c19.ownOffset, c19.hostOwnOffset, c19.txLockOffset, c19.padCfgOffset, c19.padCount),
            std::tuple(0x69, 0x034, 0x0D8, 0x0A4, 0x8B0, 14));
}

// Within one community no two groups may claim a register, or a write to one group's pad would
// land in another's. The one place where the tables do lay out an offset twice is pinned here.
TEST(GpioRegisterMapTest, GroupsOfOneCommunityShareNoRegisterButTheOneAliasOfTableC) {
  for (const GpioTableId table : {GpioTableId::A, GpioTableId::B, GpioTableId::C}) {
    for (const uint8_t port : GpioCommunityPorts(table)) {
      std::map<uint16_t, std::vector<GpioRegisterPlacement>> byOffset;
      // Collects the registers by offset, so that an offset claimed by two groups ends up with two
      // placements in its list.
      for (const GpioRegisterPlacement& reg : GpioRegisterMap(table, port)) byOffset[reg.offset].push_back(reg);
      for (const auto& [offset, regs] : byOffset) {
        if (regs.size() == 1) continue;
        SCOPED_TRACE(testing::Message() << GpioTableLetter(table) << " port 0x" << std::hex << int{port} << " +0x"
                                        << offset);
        // From here on the offset is claimed more than once, which is accepted for table C's port
        // 0x69 alone. A duplicate anywhere else stops the test at this line.
        ASSERT_EQ(table, GpioTableId::C);
        ASSERT_EQ(port, 0x69);
        ASSERT_EQ(regs.size(), 2u);
        // The range covers DW0 to DW2 of one pad at 0x8B0, 0x8B4 and 0x8B8: pad 9 of group 18 and
        // pad 0 of group 19 have the same configuration registers.
        EXPECT_TRUE(offset >= 0x8B0 && offset < 0x8BC);
        EXPECT_EQ(std::tuple(regs[0].group, regs[0].index, regs[1].group, regs[1].index),
                  std::tuple(18, 9, 19, 0));
      }
    }
  }
}

TEST(GpioRegisterMapTest, DeviceIdPicksTheTableAsTheModuleDoes) {
  // The cases sit on the edges of the ranges: 0x4D80 to 0x4D9F give table A, 0x3880 to 0x389F
  // table B. IDs just outside, such as 0x4DA0 and 0x3860, fall to table C, as does the 0xFFFF that
  // an absent device reads as.
  const std::pair<uint16_t, GpioTableId> cases[] = {
      {0x4D80, GpioTableId::A}, {0x4D87, GpioTableId::A}, {0x4D9F, GpioTableId::A}, {0x4DA0, GpioTableId::C},
      {0x3880, GpioTableId::B}, {0x389F, GpioTableId::B}, {0x3860, GpioTableId::C}, {0x31D4, GpioTableId::C},
      {0xFFFF, GpioTableId::C},
  };
  for (const auto& [id, table] : cases) {
    EXPECT_EQ(GpioTableForDeviceId(id), table) << std::hex << id;
    // The chipset code does not tell A from B: both give 7, and table C gives 5.
    EXPECT_EQ(GpioChipsetCodeForDeviceId(id), table == GpioTableId::C ? 5 : 7) << std::hex << id;
  }
}

// ---- The model on a machine ----

class GpioCommunityTest : public ::testing::Test {
 protected:
  // Table A's group 13 (port 0x6E, 9 pads, GPE enable, no SMI/NMI) and group 1 (port 0x6E, 26 pads,
  // all enables), unless a test installs other settings.
  void Install(const ChipsetSettings& settings) {
    chipset = InstallChipset(machine, settings);
  }
  // The default settings select table A, which the groups, ports and pad counts in the tests below
  // rely on.
  void SetUp() override { Install(ChipsetSettings{}); }

  // Finds a community by port. A reference must be returned even when the port is missing, so the
  // failure is recorded and the first community stands in. That needs a list that is not empty.
  GpioCommunity& Community(uint8_t port) {
    for (GpioCommunity* community : chipset.gpioCommunities)
      if (community->Port() == port) return *community;
    ADD_FAILURE() << "no community at port " << int{port};
    return *chipset.gpioCommunities.front();
  }
  // Looks the group up in the table that the fixture's settings member selects, not in the one
  // installed. A test that changes settings must therefore use its own machine, or rows and
  // registers would come from different tables.
  const GpioGroupRow& Row(uint8_t group) { return GpioGroups(GpioTableOf(settings))[group]; }
  // Address of configuration dword k of a pad, in the window of the port that its group belongs
  // to.
  uint32_t Dw(uint8_t group, uint16_t pad, unsigned k) {
    return Window(Row(group).port, GpioPadConfigOffset(Row(group), pad, k));
  }
  uint32_t Read(uint32_t address) { return machine.MemRead(address, AccessWidth::Dword); }
  void Write(uint32_t address, uint32_t value) { machine.MemWrite(address, AccessWidth::Dword, value); }

  // A message through the P2SB's registers; returns the response (status bits 1-2).
  unsigned Send(uint8_t port, uint8_t opcode, uint32_t offset, uint32_t data) {
    // The destination port goes into bits 24-31 and the low half of the offset into bits 0-15; the
    // upper half has a register of its own.
    machine.MemWrite(Config(P2sbBridge::SbiAddr), AccessWidth::Dword, uint32_t{port} << 24 | (offset & 0xFFFF));
    machine.MemWrite(Config(P2sbBridge::SbiExtAddr), AccessWidth::Dword, offset >> 16);
    machine.MemWrite(Config(P2sbBridge::SbiRid), AccessWidth::Word, 0xF000);
    machine.MemWrite(Config(P2sbBridge::SbiData), AccessWidth::Dword, data);
    // Must come last: bit 0 starts the message with the address, routing and data already written,
    // and bits 8-15 carry the opcode.
    machine.MemWrite(Config(P2sbBridge::SbiStat), AccessWidth::Word, uint32_t{opcode} << 8 | 1);
    // 0 means successful and 1 refused. A read's result is left in the data register, for SentData
    // to fetch.
    return (machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word) >> 1) & 3;
  }
  // Holds the last message's data, so call it before the next Send, which overwrites the register.
  uint32_t SentData() { return machine.MemRead(Config(P2sbBridge::SbiData), AccessWidth::Dword); }
  void Lock(uint8_t group, uint16_t base, unsigned index, uint32_t value) {
    // The base is a group's first lock register and the index counts on from it in steps of 32
    // pads. A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(Send(Row(group).port, 0x13, GpioLockRegisterOffset(base, index), value), 0u);
  }

  ChipsetSettings settings;
  Machine machine;
  Chipset chipset;
};

TEST_F(GpioCommunityTest, EveryPortOfTheTableGetsACommunityOfItsGroups) {
  ASSERT_EQ(chipset.gpioCommunities.size(), 6u);
  EXPECT_EQ(Community(0x6E).Groups(), (std::vector<uint8_t>{0, 1, 7, 8, 13, 17}));
  EXPECT_EQ(Community(0x6B).Groups(), (std::vector<uint8_t>{11, 14}));
  // From the first PAD_OWN to the end of the last pad's DW3.
  EXPECT_EQ(Community(0x6E).FirstOffset(), 0x020u);
  // The end is exclusive: an access at 0xBC0 already counts as outside, as a later test shows.
  EXPECT_EQ(Community(0x6E).EndOffset(), 0xBC0u);
  EXPECT_EQ(chipset.p2sb->Target(0x6E), &Community(0x6E));
  EXPECT_EQ(chipset.p2sb->Target(0x88), chipset.lpcMirror);  // other ports stay as they were
  // A port that nothing serves has no target.
  EXPECT_EQ(chipset.p2sb->Target(0x6F), nullptr);

  // The communities are reached through the P2SB, so without it none are made.
  Machine bare;
  ChipsetSettings noP2sb;
  noP2sb.p2sb.presence = DevicePresence::Absent;
  EXPECT_TRUE(InstallChipset(bare, noP2sb).gpioCommunities.empty());
}

TEST_F(GpioCommunityTest, PadsLeaveResetAsHostOwnedUnlockedGpioInputs) {
  for (uint8_t group = 0; group < GpioGroups(GpioTableId::A).size(); ++group) {
    for (uint16_t pad = 0; pad < Row(group).padCount; ++pad) {
      const GpioPadRegisters regs = Community(Row(group).port).Pad(group, pad);
      // Bit 8 alone is a GPIO input, where bit 9 alone would be an output. Comparing the whole
      // struct also proves that owner, enables and locks are clear.
      ASSERT_EQ(regs, (GpioPadRegisters{.dw0 = 0x00000100})) << int{group} << "." << pad;
    }
  }
  EXPECT_EQ(Read(Dw(13, 4, 0)), 0x00000100u);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(GpioCommunityTest, WindowAndPrivateControlMessagesReachTheSameRegisters) {
  Write(Dw(1, 25, 0), 0x40000201);  // GPIO output, driving high, reset code 1
  Write(Dw(1, 25, 1), 0x00003000);
  EXPECT_EQ(Read(Dw(1, 25, 0)), 0x40000201u);
  EXPECT_EQ(Community(0x6E).Pad(1, 25).dw1, 0x00003000u);

  // Pad 8 is the last of group 13's nine. This time the value goes in by message (0x07 writes) and
  // is read back through the window.
  const uint32_t dw0 = GpioPadConfigOffset(Row(13), 8, 0);
  EXPECT_EQ(Send(0x6E, 0x07, dw0, 0x00000500), 0u);  // native function 1
  EXPECT_EQ(Read(Window(0x6E, dw0)), 0x00000500u);
  // Opcode 0x06 reads, so the data argument is of no account; the value arrives in the data
  // register.
  EXPECT_EQ(Send(0x6E, 0x06, GpioPadConfigOffset(Row(1), 25, 0), 0), 0u);
  EXPECT_EQ(SentData(), 0x40000201u);

  // Host ownership of pad 25 of group 1 (register 0), GPE enable of pad 3 of group 13.
  Write(Window(0x6E, Row(1).hostOwnOffset), 1u << 25);
  // A pad's bit is its number within its register of 32 pads, so pad 3 is bit 3 of the first
  // register.
  Write(Window(0x6E, Row(13).gpeEnOffset), 1u << 3);
  EXPECT_TRUE(Community(0x6E).Pad(1, 25).hostOwn);
  EXPECT_TRUE(Community(0x6E).Pad(13, 3).gpeEn);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(GpioCommunityTest, LockRegistersChangeOnlyByTheLockMessage) {
  const uint32_t cfgLock = Window(0x6B, GpioLockRegisterOffset(Row(11).cfgLockOffset, 2));  // pads 64-91
  Write(cfgLock, 0x0000000F);
  EXPECT_EQ(Read(cfgLock), 0u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("PADCFGLOCK 2 of group 11"), 1u);
  // The message is answered as successful although the write is dropped. The response alone does
  // not tell whether a lock register changed; only the value and the guest error do.
  EXPECT_EQ(Send(0x6B, 0x07, GpioLockRegisterOffset(Row(11).cfgLockOffset, 2), 0xF), 0u);
  EXPECT_EQ(Read(cfgLock), 0u);
  // The errors were not cleared in between: one is from the window write and one from the message.
  EXPECT_EQ(machine.GuestErrors().CountContaining("only by GPIO lock message 0x13"), 2u);

  // The message stores the whole register, bits above the group's last pad included.
  Lock(11, Row(11).cfgLockOffset, 2, 0xFFFFFFFF);
  Lock(11, Row(11).txLockOffset, 2, 0x00000001);
  EXPECT_EQ(Read(cfgLock), 0xFFFFFFFFu);
  // Register 2 starts at pad 64, so pad 91 is bit 27 and pad 64 is bit 0.
  EXPECT_TRUE(Community(0x6B).Pad(11, 91).cfgLock);
  EXPECT_TRUE(Community(0x6B).Pad(11, 64).txLock);
  EXPECT_FALSE(Community(0x6B).Pad(11, 65).txLock);
  // The lock can be taken back by the same message, so it does not hold until reset.
  Lock(11, Row(11).cfgLockOffset, 2, 0);
  EXPECT_FALSE(Community(0x6B).Pad(11, 91).cfgLock);

  // The lock message is for lock registers only.
  machine.GuestErrors().Clear();
  // Here the message itself is refused, with response 1, unlike the private-control write to a
  // lock register above.
  EXPECT_EQ(Send(0x6B, 0x13, GpioPadConfigOffset(Row(11), 0, 0), 0x500), 1u);
  EXPECT_EQ(Read(Dw(11, 0, 0)), 0x00000100u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("not a lock register"), 1u);
}

TEST_F(GpioCommunityTest, ConfigurationLockKeepsTheSetUpButNotTheOutputState) {
  Write(Dw(1, 7, 0), 0x00000200);  // GPIO output, low
  Lock(1, Row(1).cfgLockOffset, 0, 1u << 7);
  machine.GuestErrors().Clear();

  Write(Dw(1, 7, 0), 0x00000501);  // native 1 and high: only the output state changes
  // Bits 8 and 10 of the written 0x501 are dropped and bit 9 is kept from before, while bit 0 is
  // taken: 0x200 becomes 0x201.
  EXPECT_EQ(Read(Dw(1, 7, 0)), 0x00000201u);
  Write(Dw(1, 7, 1), 0x00003C00);
  EXPECT_EQ(Read(Dw(1, 7, 1)), 0u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("PAD_CFG_DW0 of pad 1.7"), 1u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("PAD_CFG_DW1 of pad 1.7"), 1u);
  // One for each dword. A write that is taken in part is still reported.
  EXPECT_EQ(machine.GuestErrors().CountContaining("pad configuration-locked"), 2u);

  // Rewriting the locked bits as they are is no refusal; DW2 is not guarded.
  machine.GuestErrors().Clear();
  // Only bit 0 differs from the 0x201 in the register, and the configuration lock does not cover
  // it.
  Write(Dw(1, 7, 0), 0x00000200);
  Write(Dw(1, 7, 2), 0x12345678);
  EXPECT_EQ(Read(Dw(1, 7, 0)), 0x00000200u);
  EXPECT_EQ(Read(Dw(1, 7, 2)), 0x12345678u);
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // The output lock guards the output state alone, with or without the configuration lock.
  Lock(1, Row(1).txLockOffset, 0, 1u << 7);
  Write(Dw(1, 7, 0), 0x00000201);
  // Bit 0 was the only change asked for, so nothing of the write is left.
  EXPECT_EQ(Read(Dw(1, 7, 0)), 0x00000200u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("pad output-locked"), 1u);
  Lock(1, Row(1).cfgLockOffset, 0, 0);
  // With only the output lock on, the change from output (0x200) to input (0x100) goes through and
  // bit 0 is held at 0.
  Write(Dw(1, 7, 0), 0x00000101);
  EXPECT_EQ(Read(Dw(1, 7, 0)), 0x00000100u);
  // Counts the earlier refusal too, as the errors were not cleared.
  EXPECT_EQ(machine.GuestErrors().CountContaining("pad output-locked"), 2u);
}

TEST_F(GpioCommunityTest, ConfigurationLockGuardsTheEnablesOfItsPadsOnly) {
  Lock(1, Row(1).cfgLockOffset, 0, 1u << 4);
  machine.GuestErrors().Clear();
  for (const uint16_t base : {Row(1).gpeEnOffset, Row(1).smiEnOffset, Row(1).nmiEnOffset}) {
    Write(Window(0x6E, base), (1u << 4) | (1u << 5));
    // The write is split by pad: locked pad 4 keeps its 0 while pad 5 in the same register is
    // enabled.
    EXPECT_EQ(Read(Window(0x6E, base)), 1u << 5);
  }
  // One error for each of the three registers, not one for each pad.
  EXPECT_EQ(machine.GuestErrors().CountContaining("pads configuration-locked"), 3u);
  // Host ownership is not a configuration register.
  Write(Window(0x6E, Row(1).hostOwnOffset), 1u << 4);
  EXPECT_TRUE(Community(0x6E).Pad(1, 4).hostOwn);
}

TEST_F(GpioCommunityTest, InputStateFollowsTheLevelAndTheInversionAndIsReadOnly) {
  GpioCommunity& community = Community(0x6E);
  struct Case {
    bool level;
    bool inverted;
    uint32_t rxState;
  };
  // The input state is the level exclusive-or the inversion, so the bit (value 2) is set when just
  // one of them is true.
  for (const Case c : {Case{false, false, 0}, Case{true, false, 2}, Case{false, true, 2}, Case{true, true, 0}}) {
    community.SetInputLevel(13, 2, c.level);
    // Written back as read, as a read-modify-write keeps it.
    Write(Dw(13, 2, 0), (Read(Dw(13, 2, 0)) & PadDw0RxState) | (c.inverted ? 0x00800100 : 0x00000100));
    EXPECT_EQ(Read(Dw(13, 2, 0)) & PadDw0RxState, c.rxState) << c.level << c.inverted;
  }
  // A write that carries the read-only bit exactly as it was read is no attempt to change it, so
  // read-modify-write code raises no error.
  EXPECT_TRUE(machine.GuestErrors().Empty());

  community.SetInputLevel(13, 2, false);  // inverted: reads high
  // Writes bit 1 as 0 while it reads 1. The difference is reported, and the bit still reads 1
  // afterwards.
  Write(Dw(13, 2, 0), 0x00800100);
  EXPECT_EQ(Read(Dw(13, 2, 0)), 0x00800102u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("read-only bits"), 1u);
}

TEST_F(GpioCommunityTest, ReadOnlyBitsStayAsTheyAre) {
  struct Case {
    const char* what;
    uint32_t address;
    uint32_t written;
    uint32_t reads;
    bool refused;
  };
  // A refusal is judged by comparing with the value before the write. In the second case bit 1 was
  // 0 and is written as 0, so there is no error, although the inversion set by that very write
  // then makes it read 1. Group 13 has nine pads, which leaves 0x1FF writable.
  const Case cases[] = {
      {"DW0 reserved bits 2-7 and 13-16", Dw(17, 0, 0), 0x0001E0FD, 0x00000001, true},
      // Inverted, the low level reads as a high input state.
      {"DW0 writable controls", Dw(17, 1, 0), 0xFFFE1F01, 0xFFFE1F03, false},
      {"DW1 outside the termination", Dw(17, 2, 1), 0xFFFFFFFF, 0x00003C00, true},
      {"PAD_OWN", Window(0x6E, Row(17).ownOffset), 0x11111111, 0, true},
      {"HOSTSW_OWN of pads group 13 lacks", Window(0x6E, Row(13).hostOwnOffset), 0xFFFFFFFF, 0x1FF, true},
      {"GPE enable of pads group 13 lacks", Window(0x6E, Row(13).gpeEnOffset), 0xFFFFFFFF, 0x1FF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counts are exact for each case, so the errors of the case before must go first.
    machine.GuestErrors().Clear();
    Write(c.address, c.written);
    EXPECT_EQ(Read(c.address), c.reads);
    EXPECT_EQ(machine.GuestErrors().CountContaining("read-only bits"), c.refused ? 1u : 0u);
  }
}

TEST_F(GpioCommunityTest, OffsetsNoGroupHasAndOddAccessesAreGuestErrors) {
  struct Case {
    const char* what;
    uint32_t address;
    AccessWidth width;
    const char* error;
  };
  const Case cases[] = {
      {"community header", Window(0x6E, 0x000), AccessWidth::Dword, "no GPIO group has a register there"},
      {"past the last pad", Window(0x6E, 0xBC0), AccessWidth::Dword, "no GPIO group has a register there"},
      {"byte access", Dw(13, 0, 0), AccessWidth::Byte, "aligned 4-byte accesses only"},
      {"unaligned dword", Dw(13, 0, 0) + 2, AccessWidth::Dword, "aligned 4-byte accesses only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine.GuestErrors().Clear();
    // The mask keeps the value within the access width: 0xFF for the byte access and all 32 bits
    // for the dwords.
    machine.MemWrite(c.address, c.width, 0xFFFFFFFF & static_cast<uint32_t>(AllOnes(c.width)));
    // Inside the community's port a refused read gives 0, unlike the all ones read where no device
    // answers.
    EXPECT_EQ(machine.MemRead(c.address, c.width), 0u);
    // Two errors: one for the write and one for the read.
    EXPECT_EQ(machine.GuestErrors().CountContaining(c.error), 2u);
  }
  // The byte and unaligned writes above were aimed at this pad and must not have changed any part
  // of it.
  EXPECT_EQ(Read(Dw(13, 0, 0)), 0x00000100u);

  // Offsets inside the community that are none of the modelled registers hold what is written.
  machine.GuestErrors().Clear();
  Write(Window(0x6E, 0x100), 0xA5A5A5A5);                    // between the lock and the enable registers
  Write(Window(0x6E, GpioPadConfigOffset(Row(13), 0, 3)), 7);  // DW3
  EXPECT_EQ(Read(Window(0x6E, 0x100)), 0xA5A5A5A5u);
  EXPECT_EQ(Read(Window(0x6E, GpioPadConfigOffset(Row(13), 0, 3))), 7u);
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // Messages a community does not take.
  for (const uint8_t opcode : {0x00, 0x01, 0x04, 0x05}) {
    // A refused opcode is answered with 1 and reported, even though the offset is one that the
    // window accepts.
    EXPECT_EQ(Send(0x6E, opcode, 0x100, 0), 1u) << int{opcode};
  }
  // The low 16 bits are 0x100, an offset that has just been written and read. Dropping the upper
  // half would let this message reach it, so the whole offset has to be checked.
  EXPECT_EQ(Send(0x6E, 0x06, 0x10100, 0), 1u);  // beyond 16 bits of offset
  EXPECT_EQ(machine.GuestErrors().CountContaining("private-control and GPIO lock messages only"), 4u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("no GPIO group has a register there"), 1u);
}

TEST_F(GpioCommunityTest, BoardSettingsGiveThePowerOnState) {
  // The key is the group and the pad within it. Pads without an entry keep the reset state, as pad
  // 71 shows below.
  settings.gpio.pads[{11, 70}] = {.dw0 = 0x44000302, .dw1 = 0x1C00, .owner = 2, .hostOwn = true, .input = false,
                                  .cfgLock = true, .txLock = true};
  settings.gpio.pads[{14, 0}].input = true;
  Machine other;
  Chipset installed = InstallChipset(other, settings);
  GpioCommunity* community = nullptr;
  for (GpioCommunity* c : installed.gpioCommunities)
    if (c->Port() == 0x6B) community = c;
  ASSERT_NE(community, nullptr);
  // Bit 1 of the preset is not stored: the input level gives it.
  EXPECT_EQ(community->Pad(11, 70), (GpioPadRegisters{.dw0 = 0x44000300, .dw1 = 0x1C00, .owner = 2, .hostOwn = true,
                                                      .cfgLock = true, .txLock = true}));
  // The default 0x100 with bit 1 set by the high input level.
  EXPECT_EQ(community->Pad(14, 0).dw0, 0x00000102u);
  // Each pad has four owner bits, so a register holds eight pads. Pad 70 is the seventh in its
  // register (70 = 8 * 8 + 6), and owner 2 sits at bit 24: 2 << 24.
  EXPECT_EQ(other.MemRead(Window(0x6B, GpioOwnershipOffset(Row(11), 70)), AccessWidth::Dword), 0x02000000u);
  EXPECT_EQ(community->PowerOnPad(11, 70), community->Pad(11, 70));
  EXPECT_EQ(community->Pad(11, 71), (GpioPadRegisters{.dw0 = 0x00000100}));

  // What software changes afterwards shows against the power-on state.
  other.MemWrite(Window(0x6B, GpioPadConfigOffset(Row(14), 0, 0)), AccessWidth::Dword, 0x00000200);
  // Bit 1 is not taken from the written 0x200: the input level is still high, so the pad reads
  // 0x202.
  EXPECT_EQ(community->Pad(14, 0).dw0, 0x00000202u);
  EXPECT_EQ(community->PowerOnPad(14, 0).dw0, 0x00000102u);
  // Takes the present state as the new power-on state, so that later changes are measured from
  // here.
  community->MarkPowerOn();
  EXPECT_EQ(community->PowerOnPad(14, 0).dw0, 0x00000202u);
}

TEST_F(GpioCommunityTest, TheOneRegisterTwoRowsOfTableCShareIsGuardedByTheLowerGroup) {
  // This ID selects table C. The fixture's own machine still has table A, so the test works on
  // other, and Row now gives table C's rows to match it.
  settings.lpc.deviceId = 0x31D4;
  Machine other;
  Chipset installed = InstallChipset(other, settings);
  ASSERT_EQ(GpioTableOf(settings), GpioTableId::C);
  GpioCommunity* community = nullptr;
  for (GpioCommunity* c : installed.gpioCommunities)
    if (c->Port() == 0x69) community = c;
  ASSERT_NE(community, nullptr);
  EXPECT_EQ(community->Groups(), (std::vector<uint8_t>{8, 18, 19}));

  other.MemWrite(Window(0x69, 0x8B0), AccessWidth::Dword, 0x00000500);
  EXPECT_EQ(community->Pad(18, 9).dw0, 0x00000500u);
  // Both pads report the one write, because there is a single register behind them.
  EXPECT_EQ(community->Pad(19, 0).dw0, 0x00000500u);
  // Group 19's lock of pad 0 does not guard it; group 18's lock of pad 9 does.
  other.GuestErrors().Clear();
  // Calls the community directly, as Send and Lock go through the fixture's machine, which has a
  // different table. The value 1 locks pad 0.
  ASSERT_EQ(community->GpioLockUnlock(GpioLockRegisterOffset(Row(19).cfgLockOffset, 0), 1), SidebandResponse::Successful);
  other.MemWrite(Window(0x69, 0x8B0), AccessWidth::Dword, 0x00000900);
  EXPECT_EQ(community->Pad(19, 0).dw0, 0x00000900u);
  ASSERT_EQ(community->GpioLockUnlock(GpioLockRegisterOffset(Row(18).cfgLockOffset, 0), 1u << 9),
            SidebandResponse::Successful);
  other.MemWrite(Window(0x69, 0x8B0), AccessWidth::Dword, 0x00000100);
  // The write is refused and 0x900 stays, seen through group 19 as well. The error names pad 18.9,
  // the pad whose lock decided.
  EXPECT_EQ(community->Pad(19, 0).dw0, 0x00000900u);
  EXPECT_EQ(other.GuestErrors().CountContaining("PAD_CFG_DW0 of pad 18.9"), 1u);
}

}  // namespace
}  // namespace platform
