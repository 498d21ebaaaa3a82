// The board's set-up at entry: Setup byte 0x52D into PCD 129, the Setup-listed pads, and the lock
// of every pad, on a table-A PCH with the variable and PCD PPIs.
#include <gtest/gtest.h>

#include <vector>

#include "module/board/board_early_init.h"
#include "tests/module/board/gpio_platform.h"

namespace {

using gpio_test::GpioPlatform;
using gpio_test::PadA11_70;
using gpio_test::PadA4_5;

// Bits 30-31 hold the reset code (binary 10, so 2) and bit 9 turns the input buffer off. The mode
// field and the routing bits stay 0, as does the driven level in bit 0.
constexpr uint32_t SetupListedDw0 = 0x80000200;  // GPIO, output only, no routing, reset code 2

// A vendor ID is enough to make the function present: a read of an absent PCI function returns all
// ones instead.
constexpr platform::PciRegister Function20_3Registers[] = {
    {0x00, platform::AccessWidth::Word, 0x8086, 0x0000, "VID"},
};

// Tests edit the two variables as plain byte images. Run puts them in the variable store just
// before the call, so edits must come before Run.
struct EarlyBoard {
  // 3600 bytes is the Setup size that is accepted; a test below shows that 3601 is not. PCD 7
  // starts at 1 because the pad lists are ignored while it is 0.
  EarlyBoard() : setup(3600, 0), pchSetup(1919, 0) {
    gpio.Pcds().Set(7, 1);
    gpio.Pcds().Set(129, 0);
  }

  void StoreVariables() {
    gpio.Variables().Set(u"Setup", SetupGuid, setup);
    gpio.Variables().Set(u"PchSetup", PchSetupGuid, pchSetup);
  }
  // Pad list k with its enable byte, kind and pads given as {group index, pad number}.
  void SetList(unsigned k, uint8_t enable, uint8_t kind, uint8_t count,
               std::vector<std::pair<uint8_t, uint8_t>> pads) {
    // The four enable bytes sit at 0x6C-0x6F, directly before the first record, so k must be 0 to
    // 3.
    setup[0x6C + k] = enable;
    uint8_t* record = &setup[0x70 + 0x28 * k];
    record[0x09] = kind;
    record[0x10] = count;
    // Pad numbers take record bytes 0x1C-0x1F and group indexes 0x20-0x23, so pads may hold at
    // most four entries: the pad number of a fifth would overwrite the first group index. For list
    // 0 with {4, 5}, Setup[0x8C] becomes 5 and Setup[0x90] becomes 4.
    for (size_t i = 0; i < pads.size(); ++i) {
      record[0x20 + i] = pads[i].first;
      record[0x1C + i] = pads[i].second;
    }
  }
  void AttachFunction20_3() {
    gpio.Machine().Pci().Attach(platform::PciLocation(platform::PciBus(0), platform::PciDeviceNumber(20),
                                                      platform::PciFunctionNumber(3)),
                                function20_3);
  }
  // Recording starts after the variables are stored, so that the accesses checked afterwards are
  // those of BoardEarlyInit.
  EFI_STATUS Run() {
    StoreVariables();
    gpio.StartRecording();
    return gpio.Run([] { return BoardEarlyInit(); });
  }
  // Looks at the writes rather than the final value, since a PCD left alone and one written with
  // its old value would read the same.
  std::vector<uint64_t> Pcd129Writes() {
    std::vector<uint64_t> values;
    for (const auto& write : gpio.Pcds().Writes())
      if (write.token == 129) values.push_back(write.value);
    return values;
  }
  bool Configured(const gpio_test::TestPad& pad) {
    return gpio.Dw0(pad) == SetupListedDw0 && gpio.HostOwnBit(pad);
  }

  GpioPlatform gpio;
  std::vector<uint8_t> setup;
  std::vector<uint8_t> pchSetup;
  platform::PciFunction function20_3{"0:20.3", Function20_3Registers};
};

TEST(BoardEarlyInit, SetupByteReachesPcd129UnlessDevice20_3AndPchSetupSayOtherwise) {
  struct Case {
    bool device20_3;
    uint8_t pchSetup650;
    bool written;
  };
  // Only the function being present together with a non-zero PchSetup byte suppresses the write.
  // The 0x80 row shows that the whole byte counts, not just bit 0.
  const Case cases[] = {{false, 0, true}, {false, 1, true}, {true, 0, true}, {true, 1, false}, {true, 0x80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "0:20.3 " << c.device20_3 << " PchSetup[0x650] " << int{c.pchSetup650});
    EarlyBoard t;
    t.setup[0x52D] = 0x5A;
    t.pchSetup[0x650] = c.pchSetup650;
    if (c.device20_3) t.AttachFunction20_3();
    EXPECT_EQ(t.Run(), EFI_SUCCESS);
    EXPECT_EQ(t.Pcd129Writes(), c.written ? std::vector<uint64_t>{0x5A} : std::vector<uint64_t>{});
  }
}

TEST(BoardEarlyInit, ListedPadsBecomeDriverOwnedGpioOutputsAndAreLockedWithTheRest) {
  EarlyBoard t;
  t.SetList(0, 1, 1, 1, {{4, 5}});
  t.SetList(3, 2, 1, 1, {{11, 70}});  // any non-zero enable byte
  EXPECT_EQ(t.Run(), EFI_SUCCESS);
  EXPECT_TRUE(t.Configured(PadA4_5));
  EXPECT_TRUE(t.Configured(PadA11_70));
  EXPECT_EQ(t.gpio.Dw1(PadA4_5), 0u);  // termination code 0
  EXPECT_FALSE(t.gpio.UnlockEntries().has_value());
  // Default locks: LockAllPads locks them with every other pad.
  EXPECT_EQ(t.gpio.Reg(0x6A, 0x088), 0xFFFFFFFFu);
  EXPECT_EQ(t.gpio.Reg(0x6A, 0x08C), 0xFFFFFFFFu);
  // Group 11's configuration locks begin at 0x088 with 8 bytes from one register to the next. Pad
  // 70 is in register 70 / 32 = 2, hence 0x088 + 16 = 0x098.
  EXPECT_EQ(t.gpio.Reg(0x6B, 0x098), 0xFFFFFFFFu);
  // Seventeen groups need one lock register and group 11, with 92 pads, needs three: 20 registers,
  // each with a configuration and an output lock, make 40 messages.
  EXPECT_EQ(t.gpio.LockMessages().size(), 40u);
}

TEST(BoardEarlyInit, ListsThatDoNotApplyConfigureNothing) {
  struct Case {
    const char* what;
    uint8_t enable, kind, count;
    uint64_t pcd7;
  };
  const Case cases[] = {
      {"list disabled", 0, 1, 1, 1},
      {"kind is not 1", 1, 2, 1, 1},
      {"kind 0", 1, 0, 1, 1},
      {"no pads", 1, 1, 0, 1},
      {"PCD 7 false", 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EarlyBoard t;
    t.gpio.Pcds().Set(7, c.pcd7);
    t.SetList(1, c.enable, c.kind, c.count, {{4, 5}});
    EXPECT_EQ(t.Run(), EFI_SUCCESS);
    EXPECT_EQ(t.gpio.Dw0(PadA4_5), 0u);
    // Locks travel as sideband messages and not as window writes, so this list must be empty even
    // though every pad gets locked.
    for (const auto& write : t.gpio.WindowWrites()) ADD_FAILURE() << write;
    EXPECT_EQ(t.gpio.LockMessages().size(), 40u) << "every pad is still locked";
  }
}

// DW0 of table-A pads 6.n, 4.n and 0.n.
uint32_t Group6Dw0(EarlyBoard& t, uint16_t pad) { return t.gpio.Reg(0x6D, 0x600 + 16 * pad); }
uint32_t Group4Dw0(EarlyBoard& t, uint16_t pad) { return t.gpio.Reg(0x6A, 0x660 + 16 * pad); }
uint32_t Group0Dw0(EarlyBoard& t, uint16_t pad) { return t.gpio.Reg(0x6E, 0x970 + 16 * pad); }

TEST(BoardEarlyInit, ACountAboveFourGoesOnWithTheSameFormulas) {
  EarlyBoard t;
  // Pads 1-4 of group 6, then pad 4 = (group byte 0x24, number byte 0x20) = (4, 6) and pad 5 =
  // (byte 0x25, byte 0x21) = (0, 6).
  t.SetList(0, 1, 1, 6, {{6, 1}, {6, 2}, {6, 3}, {6, 4}});
  t.setup[0x70 + 0x24] = 4;
  EXPECT_EQ(t.Run(), EFI_SUCCESS);
  for (uint16_t pad = 1; pad <= 4; ++pad) EXPECT_EQ(Group6Dw0(t, pad), SetupListedDw0) << pad;
  EXPECT_EQ(Group4Dw0(t, 6), SetupListedDw0);
  EXPECT_EQ(Group0Dw0(t, 6), SetupListedDw0);
  EXPECT_TRUE(t.gpio.HostOwnBit({0x07040006, 0x6A, 0, 0, 0x0C4, 0, 0, 0, 0, 0, 0, 1u << 6}));
}

// A Setup shorter than its read size: a list stops at the first pad whose group byte lies past the
// variable's end, instead of making a pad of group 0 out of the zeros behind it.
TEST(BoardEarlyInit, AListStopsAtThePadsPastTheEndOfSetup) {
  struct Case {
    const char* what;
    size_t setupSize;
    uint8_t count;
    uint16_t configured;  // pads 6.1 and on
    uint16_t zeroGroupPad;  // the pad of group 0 the zeros would name
  };
  const Case cases[] = {
      {"Setup ends at pad 3's group byte", 0x70 + 0x23, 4, 3, 4},
      {"Setup ends at pad 4's group byte", 0x70 + 0x24, 6, 4, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EarlyBoard t;
    t.SetList(0, 1, 1, c.count, {{6, 1}, {6, 2}, {6, 3}, {6, 4}});
    t.setup.resize(c.setupSize);
    EXPECT_EQ(t.Run(), EFI_SUCCESS);
    for (uint16_t pad = 1; pad <= 4; ++pad)
      EXPECT_EQ(Group6Dw0(t, pad), pad <= c.configured ? SetupListedDw0 : 0u) << pad;
    EXPECT_EQ(Group0Dw0(t, c.zeroGroupPad), 0u);
    EXPECT_EQ(t.gpio.LockMessages().size(), 40u);
  }
}

TEST(BoardEarlyInit, UnreadableVariablesLeaveThePcdAndThePadsButNotTheLocks) {
  enum class Fault { NoSetup, NoPchSetup, SetupTooLarge };
  for (const Fault fault : {Fault::NoSetup, Fault::NoPchSetup, Fault::SetupTooLarge}) {
    SCOPED_TRACE(static_cast<int>(fault));
    EarlyBoard t;
    t.setup[0x52D] = 0x5A;
    t.SetList(0, 1, 1, 1, {{4, 5}});
    t.StoreVariables();
    if (fault == Fault::NoSetup) t.gpio.Variables().Remove(u"Setup", SetupGuid);
    if (fault == Fault::NoPchSetup) t.gpio.Variables().Remove(u"PchSetup", PchSetupGuid);
    if (fault == Fault::SetupTooLarge) {
      std::vector<uint8_t> larger = t.setup;
      larger.resize(3601);
      t.gpio.Variables().Set(u"Setup", SetupGuid, larger);
    }
    t.gpio.StartRecording();
    // Calls the entry directly because EarlyBoard::Run would store both variables again and undo
    // the fault.
    EXPECT_EQ(t.gpio.Run([] { return BoardEarlyInit(); }), EFI_SUCCESS);
    EXPECT_TRUE(t.Pcd129Writes().empty());
    EXPECT_EQ(t.gpio.Dw0(PadA4_5), 0u);
    EXPECT_EQ(t.gpio.LockMessages().size(), 40u);
  }
}

TEST(BoardEarlyInit, StatusIsTheStatusOfTheLock) {
  EarlyBoard t;
  // One community refusing its messages is enough to turn the result into a device error.
  t.gpio.Community(0x6E).SetResponse(platform::SidebandResponse::Unsuccessful);
  EXPECT_EQ(t.Run(), EFI_DEVICE_ERROR);
}

}  // namespace
