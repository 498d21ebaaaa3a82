// Configuration space behind both access paths: the memory-mapped window at 0xC0000000 and the
// 0xCF8/0xCFC pair reach one register file per function.
#include <gtest/gtest.h>

#include "platform/machine/machine.h"

namespace platform {
namespace {

// Two PciFunction objects with this same register table are attached at different locations, and
// the tests write by one access path and read back by the other. A row holds offset, width, start
// value, writable bits and name. Ecam and Cf8 turn a location and register into the address each
// path needs. LegacyRead and LegacyWrite must load 0xCF8 before they touch the data port, because
// that register selects what the port reaches. Peek and Poke go straight to a function, past its
// hooks, and show what a guest access really left behind.
constexpr PciRegister TestRegisters[] = {
    {0x00, AccessWidth::Word, 0x8086, 0x0000, "VID"},
    {0x02, AccessWidth::Word, 0x1234, 0x0000, "DID"},
    {0x04, AccessWidth::Word, 0x0000, 0x0007, "PCICMD"},
    {0x10, AccessWidth::Dword, 0x00000000, 0xFFF00000, "BAR", true},
    {0x40, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SCRATCH"},
    {0x80, AccessWidth::Dword, 0x11223344, 0x0000FFFF, "HALFRO"},
};

constexpr PciLocation Lpc{PciBus(0), PciDeviceNumber(31), PciFunctionNumber(0)};
// Bus, device and function are all nonzero and different, so a field shifted to the wrong place
// would reach another function.
constexpr PciLocation FarAway{PciBus(3), PciDeviceNumber(4), PciFunctionNumber(5)};

class MachinePciTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.Pci().Attach(Lpc, lpc);
    machine.Pci().Attach(FarAway, far);
  }
  static uint32_t Ecam(PciLocation location, uint16_t reg) { return PciEcamWindow::Base + location.WindowOffset() + reg; }
  static uint32_t Cf8(PciLocation location, uint16_t reg) {
    // Bit 31 enables the data port, and the low two register bits are dropped because the port
    // address carries them. FarAway with register 0x40 gives 0x80032540.
    return 0x80000000u | uint32_t{location.bus.value} << 16 | uint32_t{location.device.value} << 11 |
           uint32_t{location.function.value} << 8 | (reg & 0xFC);
  }
  uint32_t LegacyRead(PciLocation location, uint16_t reg, AccessWidth width) {
    machine.IoWrite(0xCF8, AccessWidth::Dword, Cf8(location, reg));
    // The low register bits choose the byte lane: register 0x42 is read at port 0xCFE.
    return machine.IoRead(static_cast<uint16_t>(0xCFC + (reg & 3)), width);
  }
  void LegacyWrite(PciLocation location, uint16_t reg, AccessWidth width, uint32_t value) {
    machine.IoWrite(0xCF8, AccessWidth::Dword, Cf8(location, reg));
    machine.IoWrite(static_cast<uint16_t>(0xCFC + (reg & 3)), width, value);
  }

  Machine machine;
  PciFunction lpc{"lpc", TestRegisters};
  PciFunction far{"far", TestRegisters};
};

TEST_F(MachinePciTest, OneRegisterSeenThroughBothPathsAtEveryWidth) {
  struct Case {
    PciLocation location;
    uint16_t reg;
    AccessWidth width;
    uint32_t value;
  };
  const Case cases[] = {
      {Lpc, 0x40, AccessWidth::Dword, 0xDEADBEEF}, {Lpc, 0x42, AccessWidth::Word, 0x5AA5},
      {Lpc, 0x43, AccessWidth::Byte, 0x7E},        {FarAway, 0x41, AccessWidth::Byte, 0xC3},
      {FarAway, 0x40, AccessWidth::Word, 0x0102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.location.Text() << " reg 0x" << std::hex << c.reg);
    // Clears the dword, so that nothing from an earlier case can pass for this one's result.
    machine.MemWrite(Ecam(c.location, 0x40), AccessWidth::Dword, 0);
    LegacyWrite(c.location, c.reg, c.width, c.value);
    EXPECT_EQ(machine.MemRead(Ecam(c.location, c.reg), c.width), c.value);
    // The way back uses a different value, so a write that is lost shows up as the old one.
    machine.MemWrite(Ecam(c.location, c.reg), c.width, c.value ^ 0xFF);
    EXPECT_EQ(LegacyRead(c.location, c.reg, c.width), c.value ^ 0xFF);
  }
  // 0x7E ^ 0xFF is 0x81, in byte 3 of the dword. The cases for FarAway that follow it must leave
  // this function alone.
  EXPECT_EQ(lpc.Peek(0x40, AccessWidth::Dword), 0x81000000u);  // the last case, in its byte lane
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(MachinePciTest, AbsentAndHiddenFunctionsReadAllOnesAndDropWrites) {
  const PciLocation empty(PciBus(0), PciDeviceNumber(5), PciFunctionNumber(0));
  EXPECT_EQ(machine.MemRead(Ecam(empty, 0), AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_EQ(LegacyRead(empty, 0x02, AccessWidth::Word), 0xFFFFu);

  // Hiding stops both guest paths but not Peek, which is how the dropped writes are proved below.
  lpc.SetVisibility(PciVisibility::Hidden);
  EXPECT_EQ(machine.MemRead(Ecam(Lpc, 0), AccessWidth::Word), 0xFFFFu);
  machine.MemWrite(Ecam(Lpc, 0x40), AccessWidth::Dword, 0x12345678);
  LegacyWrite(Lpc, 0x40, AccessWidth::Dword, 0x12345678);
  EXPECT_EQ(lpc.Peek(0x40, AccessWidth::Dword), 0u);
  // Probing for absence is how software enumerates: not a guest error.
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // The registers keep their contents while hidden, so the vendor ID is back at once.
  lpc.SetVisibility(PciVisibility::Visible);
  EXPECT_EQ(machine.MemRead(Ecam(Lpc, 0), AccessWidth::Word), 0x8086u);
}

TEST_F(MachinePciTest, WritesChangeOnlyWritableBits) {
  machine.MemWrite(Ecam(Lpc, 0x80), AccessWidth::Dword, 0x1122ABCD);  // read-only half unchanged: fine
  // The upper half of the value equals the start value 0x1122, so no read-only bit would change
  // and nothing is reported.
  EXPECT_EQ(lpc.Peek(0x80, AccessWidth::Dword), 0x1122ABCDu);
  EXPECT_TRUE(machine.GuestErrors().Empty());

  machine.MemWrite(Ecam(Lpc, 0x80), AccessWidth::Dword, 0xFFFF0000);
  // The writable low half takes the zeros and the upper half stays 0x1122; the attempt to change
  // it is the one error.
  EXPECT_EQ(lpc.Peek(0x80, AccessWidth::Dword), 0x11220000u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("read-only bits"), 1u);

  // Sizing a BAR writes all ones into its read-only low bits: expected, so not reported.
  machine.GuestErrors().Clear();
  machine.MemWrite(Ecam(Lpc, 0x10), AccessWidth::Dword, 0xFFFFFFFF);
  // The lowest bit that reads back as 1 is bit 20, which tells the guest that the BAR covers 1
  // MiB.
  EXPECT_EQ(machine.MemRead(Ecam(Lpc, 0x10), AccessWidth::Dword), 0xFFF00000u);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(MachinePciTest, GuestMistakesAreReported) {
  struct Case {
    uint16_t reg;
    AccessWidth width;
    uint32_t expected;
    const char* message;
  };
  // A register missing from the table reads 0, whereas a misaligned cycle floats to all ones.
  const Case cases[] = {
      {0x20, AccessWidth::Dword, 0x00000000, "unmodelled register"},
      {0x42, AccessWidth::Dword, 0xFFFFFFFF, "naturally aligned"},
      {0x41, AccessWidth::Word, 0xFFFF, "naturally aligned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    machine.GuestErrors().Clear();
    EXPECT_EQ(machine.MemRead(Ecam(Lpc, c.reg), c.width), c.expected);
    machine.MemWrite(Ecam(Lpc, c.reg), c.width, 0x55555555);
    // Two, one for the read and one for the write.
    EXPECT_EQ(machine.GuestErrors().CountContaining(c.message), 2u);
  }
  // The misaligned writes at 0x41 and 0x42 were dropped whole, without changing the bytes they do
  // cover.
  EXPECT_EQ(lpc.Peek(0x40, AccessWidth::Dword), 0u);
}

TEST_F(MachinePciTest, ConfigurationAddressRegister) {
  machine.IoWrite(0xCF8, AccessWidth::Dword, 0xFFFFFFFF);
  // Bits 30 to 24 and bits 1 and 0 are the ones that do not stick.
  EXPECT_EQ(machine.IoRead(0xCF8, AccessWidth::Dword), 0x80FFFFFCu);  // reserved bits read 0
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // Only dword cycles reach it.
  EXPECT_EQ(machine.IoRead(0xCF8, AccessWidth::Byte), 0xFFu);
  machine.IoWrite(0xCFA, AccessWidth::Word, 0);
  // The word write at 0xCFA falls inside the register, yet leaves its value as it was.
  EXPECT_EQ(machine.IoRead(0xCF8, AccessWidth::Dword), 0x80FFFFFCu);
  EXPECT_EQ(machine.GuestErrors().CountContaining("dwords only"), 2u);

  // Without the enable bit the data window reaches nothing.
  machine.GuestErrors().Clear();
  // Cf8 sets the enable bit, so it is masked off again here. Unlike probing an absent function,
  // using the data port without it counts as a guest error.
  machine.IoWrite(0xCF8, AccessWidth::Dword, Cf8(Lpc, 0) & ~PciLegacyPorts::Enable);
  EXPECT_EQ(machine.IoRead(0xCFC, AccessWidth::Word), 0xFFFFu);
  EXPECT_EQ(machine.GuestErrors().CountContaining("enable bit"), 1u);
}

TEST_F(MachinePciTest, HooksSeeGuestAccessesOnly) {
  std::vector<std::pair<uint16_t, uint32_t>> writes;
  int reads = 0;
  // Runs before the value is taken, so its own Poke shows in the result: 0xBEEF at 0x42 is the
  // upper half of the dword at 0x40.
  lpc.SetReadHook([&](uint16_t, AccessWidth) {
    ++reads;
    lpc.Poke(0x42, AccessWidth::Word, 0xBEEF);  // a live register refreshed before the read
  });
  lpc.SetWriteHook([&](uint16_t offset, AccessWidth, uint32_t oldValue, uint32_t newValue) {
    // The exclusive or keeps the bits that changed, here 0x0F from a byte that was 0.
    writes.emplace_back(offset, oldValue ^ newValue);
  });
  EXPECT_EQ(machine.MemRead(Ecam(Lpc, 0x40), AccessWidth::Dword), 0xBEEF0000u);
  machine.MemWrite(Ecam(Lpc, 0x40), AccessWidth::Byte, 0x0F);
  lpc.Poke(0x40, AccessWidth::Dword, 0);
  EXPECT_EQ(lpc.Peek(0x40, AccessWidth::Dword), 0u);
  // Still one: the guest write and the Poke and Peek calls do not run the read hook.
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], std::make_pair(uint16_t{0x40}, uint32_t{0x0F}));
}

TEST_F(MachinePciTest, SegmentOneHasNoWindow) {
  // The first address behind the window. Nothing is mapped there, so this is an error, while an
  // absent function inside the window is not.
  EXPECT_EQ(machine.MemRead(PciEcamWindow::Base + PciEcamWindow::Size, AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_EQ(machine.GuestErrors().CountContaining("nothing decodes"), 1u);
}

}  // namespace
}  // namespace platform
