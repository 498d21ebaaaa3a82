// The lock registers (read through the window, written by GPIO lock/unlock message only), the
// unlocking around writes to locked pads, and LockAllPads.
#include <gtest/gtest.h>

#include "module/board/gpio_group_tables.h"
#include "module/board/gpio_locks.h"
#include "module/board/gpio_pads.h"
#include "module/board/gpio_register_writes.h"
#include "module/board/gpio_unlock_hob.h"
#include "module/board/lock_all_pads.h"
#include "tests/module/board/gpio_platform.h"

namespace {

using gpio_test::GpioPlatform;
using gpio_test::LockMessage;
using gpio_test::PadA0_18;
using gpio_test::PadA11_70;
using gpio_test::PadA4_5;
using Events = std::vector<std::string>;

TEST(GpioLocks, LockRegistersAreReadThroughTheWindowAndWrittenByMessage) {
  GpioPlatform gpio;
  gpio.SetReg(0x6A, 0x088, 0xFFFFFFFF);
  gpio.SetReg(0x6A, 0x08C, 0x00000010);
  gpio.StartRecording();
  EXPECT_EQ(gpio.Run([] { return UnlockPadConfig(PadRef{PadA4_5.ref}); }), EFI_SUCCESS);
  EXPECT_EQ(gpio.Run([] { return LockOutputBits(0x0704, 0, 0x3); }), EFI_SUCCESS);
  EXPECT_EQ(gpio.Run([] { return LockBits(0x070B, 2, 0x40); }), EFI_SUCCESS);  // 92 pads: r 2 at +16
  EXPECT_EQ(gpio.Run([] { return UnlockOutputBits(0x070B, 2, 0x40); }), EFI_SUCCESS);
  EXPECT_EQ(gpio.Sequence(), (Events{"msg 13 6A:0088=FFFFFFDF", "msg 13 6A:008C=00000013",
                                     "msg 13 6B:0098=00000040", "msg 13 6B:009C=00000000"}));
  EXPECT_TRUE(gpio.WindowWrites().empty());
  EXPECT_EQ(gpio.Reg(0x6A, 0x088), 0xFFFFFFDFu);

  uint32_t locked = 2;
  EXPECT_EQ(gpio.Run([&] { return PadConfigLocked(PadRef{PadA4_5.ref}, &locked); }), EFI_SUCCESS);
  EXPECT_EQ(locked, 0u);
  EXPECT_EQ(gpio.Run([&] { return PadOutputLocked(PadRef{PadA4_5.ref}, &locked); }), EFI_SUCCESS);
  EXPECT_EQ(locked, 0u);
  EXPECT_EQ(gpio.Run([&] { return PadOutputLocked(PadRef{0x07040004}, &locked); }), EFI_SUCCESS);  // bit 4 of 0x13
  EXPECT_EQ(locked, 1u);
  EXPECT_EQ(gpio.Run([&] { return PadConfigLocked(PadRef{0x07040018}, &locked); }), EFI_INVALID_PARAMETER);
}

TEST(GpioLocks, InvalidGroupOrRegisterIndexSendsNothing) {
  GpioPlatform gpio;
  gpio.StartRecording();
  // The 24 pads of 0x0704 fit in register 0 and the 92 pads of 0x070B in registers 0 to 2, so 1
  // and 3 are the first indexes out of range. 0x0712 is one group past the table, 0x0504 carries
  // chipset code 5 where this platform has 7, and 0x0724 would pass for group 4 if only the low
  // five bits of 0x24 were looked at.
  const std::pair<uint32_t, uint32_t> cases[] = {{0x0704, 1}, {0x070B, 3}, {0x0712, 0}, {0x0504, 0}, {0x0724, 0}};
  for (const auto& c : cases) {
    const uint32_t group = c.first;
    const uint32_t r = c.second;
    SCOPED_TRACE(testing::Message() << std::hex << group << " r" << r);
    EXPECT_EQ(gpio.Run([&] { return LockBits(group, r, 1); }), EFI_INVALID_PARAMETER);
    EXPECT_EQ(gpio.Run([&] { return LockOutputBits(group, r, 1); }), EFI_INVALID_PARAMETER);
    EXPECT_EQ(gpio.Run([&] { return UnlockBits(group, r, 1); }), EFI_INVALID_PARAMETER);
    EXPECT_EQ(gpio.Run([&] { return UnlockOutputBits(group, r, 1); }), EFI_INVALID_PARAMETER);
  }
  // Counts messages of every opcode, not just lock messages, so a refused call may not send
  // anything at all.
  EXPECT_EQ(gpio.AllMessages(), 0u);
}

TEST(GpioLocks, MessageFailureIsTheResult) {
  GpioPlatform gpio;
  // The two kinds of failure stay distinguishable for the caller: an unsuccessful response becomes
  // a device error, a powered-down one becomes no response.
  gpio.Community(0x6A).SetResponse(platform::SidebandResponse::Unsuccessful);
  EXPECT_EQ(gpio.Run([] { return LockBits(0x0704, 0, 1); }), EFI_DEVICE_ERROR);
  gpio.Community(0x6A).SetResponse(platform::SidebandResponse::PoweredDown);
  EXPECT_EQ(gpio.Run([] { return UnlockOutputBits(0x0704, 0, 1); }), EFI_NO_RESPONSE);
}

// A locked pad ignores configuration writes: each write opens the lock that guards the changed
// bits and closes it again, the output lock for bit 0 and the configuration lock for the rest.
TEST(GpioLocks, PadWritesOpenOnlyTheLocksTheyNeed) {
  struct Case {
    const char* what;
    bool configLocked, outputLocked;
    uint32_t andMask, orMask;
    Events events;
  };
  const Case cases[] = {
      {"mode change, both locked", true, true, ~0x1C00u, 0x400,
       {"msg 13 6A:0088=00000000", "write FD6A06B0=00000400", "msg 13 6A:0088=00000020"}},
      {"output change, both locked", true, true, ~1u, 1,
       {"msg 13 6A:008C=00000000", "write FD6A06B0=00000001", "msg 13 6A:008C=00000020"}},
      {"mode and output, both locked", true, true, ~0x1C01u, 0x401,
       {"msg 13 6A:0088=00000000", "msg 13 6A:008C=00000000", "write FD6A06B0=00000401",
        "msg 13 6A:0088=00000020", "msg 13 6A:008C=00000020"}},
      {"output change, only the configuration locked", true, false, ~1u, 1, {"write FD6A06B0=00000001"}},
      {"mode change, only the output locked", false, true, ~0x1C00u, 0x400, {"write FD6A06B0=00000400"}},
      {"nothing locked", false, false, ~0x1C01u, 0x401, {"write FD6A06B0=00000401"}},
      {"nothing changed", true, true, ~0u, 0, {"write FD6A06B0=00000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GpioPlatform gpio;
    if (c.configLocked) gpio.LockConfig(PadA4_5);
    if (c.outputLocked) gpio.LockOutput(PadA4_5);
    gpio.StartRecording();
    gpio.Run([&] { ModifyPadDword(PadRef{PadA4_5.ref}, 0, c.andMask, c.orMask); });
    EXPECT_EQ(gpio.Sequence(), c.events);
    EXPECT_EQ(gpio.Reg(0x6A, 0x088), c.configLocked ? PadA4_5.bit : 0u);
    EXPECT_EQ(gpio.Reg(0x6A, 0x08C), c.outputLocked ? PadA4_5.bit : 0u);
  }
}

TEST(GpioLocks, EventEnableOfALockedPadOpensTheWholeRegisterForTheWrite) {
  GpioPlatform gpio;
  gpio.SetReg(0x6A, 0x088, 0x21);  // pads 0 and 5 locked
  gpio.StartRecording();
  // Going from 0x21 to 0 opens pad 0 as well, although only pad 5 changes. The closing message
  // therefore has to restore the earlier value 0x21; setting bit 5 alone would leave pad 0
  // unlocked.
  EXPECT_EQ(gpio.Run([] { return ModifyGroupRegister(GpioRegisterKind::GpeEnable, 0x0704, 0, ~0x20u, 0x20); }),
            EFI_SUCCESS);
  EXPECT_EQ(gpio.Sequence(),
            (Events{"msg 13 6A:0088=00000000", "write FD6A0164=00000020", "msg 13 6A:0088=00000021"}));

  // Only other pads of the register locked, or a host-ownership change: no lock is touched.
  gpio.SetReg(0x6A, 0x088, 0x01);
  gpio.StartRecording();
  EXPECT_EQ(gpio.Run([] { return ModifyGroupRegister(GpioRegisterKind::NmiEnable, 0x0704, 0, ~0x20u, 0); }),
            EFI_SUCCESS);
  gpio.SetReg(0x6A, 0x088, 0x21);
  // Pad 5 itself is locked for this call, so the absence of messages shows that host ownership is
  // written without opening the configuration lock.
  EXPECT_EQ(gpio.Run([] { return ModifyGroupRegister(GpioRegisterKind::HostOwnership, 0x0704, 0, ~0u, 0x20); }),
            EFI_SUCCESS);
  EXPECT_EQ(gpio.Sequence(), (Events{"write FD6A01E4=00000000", "write FD6A00C4=00000020"}));
}

TEST(GpioLocks, GroupRegistersTheGroupDoesNotHave) {
  GpioPlatform gpio;
  gpio.StartRecording();
  // Group 0x0704 has all three event enables, so these refusals come from the kind and not from
  // the group.
  const GpioRegisterKind unsupported[] = {GpioRegisterKind::ConfigLock, GpioRegisterKind::OutputLock,
                                          static_cast<GpioRegisterKind>(2), static_cast<GpioRegisterKind>(4),
                                          static_cast<GpioRegisterKind>(8)};
  for (GpioRegisterKind kind : unsupported)
    EXPECT_EQ(gpio.Run([&] { return ModifyGroupRegister(kind, 0x0704, 0, 0, 1); }), EFI_UNSUPPORTED);
  // Here the kind is accepted elsewhere but the group lacks the register: group 0 has no SMI
  // enable, and group 11 has no GPE enable.
  EXPECT_EQ(gpio.Run([] { return ModifyGroupRegister(GpioRegisterKind::SmiEnable, 0x0700, 0, 0, 1); }),
            EFI_UNSUPPORTED);
  EXPECT_EQ(gpio.Run([] { return ModifyGroupRegister(GpioRegisterKind::GpeEnable, 0x070B, 0, 0, 1); }),
            EFI_UNSUPPORTED);
  EXPECT_TRUE(gpio.Sequence().empty());
}

// Every configuration-lock and output-lock register of every group of a table, in order, each
// with the bits of its masks; the registers of one group lie 8 bytes apart.
template <size_t N>
std::vector<LockMessage> EveryLockRegister(const GpioGroupInfo (&groups)[N], uint32_t data) {
  std::vector<LockMessage> messages;
  for (const GpioGroupInfo& g : groups)
    for (uint32_t r = 0; r <= g.PadCount / 32u; ++r) {
      // Configuration and output entries alternate, so register pair i sits at index 2 * i for
      // configuration and 2 * i + 1 for output. The tests that patch single entries rely on this.
      messages.push_back({static_cast<uint8_t>(g.Port), g.CfgLockOffset + 8u * r, data});
      messages.push_back({static_cast<uint8_t>(g.Port), g.TxLockOffset + 8u * r, data});
    }
  return messages;
}

TEST(LockAllPads, WithoutUnlockHobEveryBitOfEveryRegisterIsLocked) {
  struct Case {
    uint16_t deviceId;
    std::vector<LockMessage> messages;
  };
  const Case cases[] = {
      {gpio_test::DeviceIdFamily4D80, EveryLockRegister(gpio_tables::Family4D80, 0xFFFFFFFF)},
      {gpio_test::DeviceIdFamily3880, EveryLockRegister(gpio_tables::Series3, 0xFFFFFFFF)},
      {gpio_test::DeviceIdOther, EveryLockRegister(gpio_tables::Other, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceId);
    GpioPlatform gpio(c.deviceId);
    gpio.StartRecording();
    EXPECT_EQ(gpio.Run([] { return LockAllPads(); }), EFI_SUCCESS);
    EXPECT_EQ(gpio.LockMessages(), c.messages);
    // Equal totals mean that the walk sends no message of another opcode.
    EXPECT_EQ(gpio.AllMessages(), c.messages.size());
  }
  // Pins the helper to a fixed number: seventeen groups with one register pair and group 11 with
  // three make 20 pairs, hence 40 messages.
  EXPECT_EQ(EveryLockRegister(gpio_tables::Family4D80, 0).size(), 40u);
}

TEST(LockAllPads, PadsOfTheUnlockHobStayUnlockedUnlessAlreadyLocked) {
  GpioPlatform gpio;
  gpio.LockOutput(PadA0_18);
  ASSERT_EQ(gpio.Run([] { return RecordPadUnlock(PadRef{PadA4_5.ref}, 0x3); }), EFI_SUCCESS);
  ASSERT_EQ(gpio.Run([] { return RecordPadUnlock(PadRef{PadA11_70.ref}, 0xF); }), EFI_SUCCESS);
  ASSERT_EQ(gpio.Run([] { return RecordPadUnlock(PadRef{PadA0_18.ref}, 0xC); }), EFI_SUCCESS);
  gpio.StartRecording();
  EXPECT_EQ(gpio.Run([] { return LockAllPads(); }), EFI_SUCCESS);

  std::vector<LockMessage> expected = EveryLockRegister(gpio_tables::Family4D80, 0xFFFFFFFF);
  expected[0 * 2 + 1].data = 0xFFFFFFFF;        // group 0 output: pad 18 was locked before
  expected[4 * 2 + 0].data = ~PadA4_5.bit;      // group 4 configuration
  expected[13 * 2 + 0].data = ~PadA11_70.bit;   // group 11, r 2: entry 13
  expected[13 * 2 + 1].data = ~PadA11_70.bit;
  EXPECT_EQ(gpio.LockMessages(), expected);
  EXPECT_EQ(gpio.Reg(0x6E, 0x09C) & PadA0_18.bit, PadA0_18.bit);
  EXPECT_EQ(gpio.Reg(0x6A, 0x088), ~PadA4_5.bit);
}

TEST(LockAllPads, FirstFailingMessageStopsTheWalk) {
  GpioPlatform gpio;
  gpio.Community(0x6D).SetResponse(platform::SidebandResponse::Unsuccessful);  // group 2 is the first on 0x6D
  gpio.StartRecording();
  EXPECT_EQ(gpio.Run([] { return LockAllPads(); }), EFI_DEVICE_ERROR);
  const auto messages = gpio.LockMessages();
  // Groups 0 and 1 account for two messages each. The fifth is the one that fails, and nothing may
  // follow it.
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages.back(), (LockMessage{0x6D, 0x098, 0xFFFFFFFF}));
}

// Pads set up after the lock: ConfigurePad opens the locks around its writes and leaves the pad
// locked again.
TEST(LockAllPads, PadsCanStillBeSetUpAfterwards) {
  GpioPlatform gpio;
  ASSERT_EQ(gpio.Run([] { return LockAllPads(); }), EFI_SUCCESS);
  gpio.StartRecording();
  EXPECT_EQ(gpio.Run([] { return ConfigurePad(PadRef{PadA4_5.ref}, PadConfig{0x6003, 0}); }), EFI_SUCCESS);
  EXPECT_EQ(gpio.Dw0(PadA4_5), 0x401u);
  const Events events = gpio.Sequence();
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(Events(events.begin(), events.begin() + 5),
            (Events{"msg 13 6A:0088=FFFFFFDF", "msg 13 6A:008C=FFFFFFDF", "write FD6A06B0=00000401",
                    "msg 13 6A:0088=FFFFFFFF", "msg 13 6A:008C=FFFFFFFF"}));
  EXPECT_EQ(gpio.Reg(0x6A, 0x088), 0xFFFFFFFFu);
  EXPECT_EQ(gpio.Reg(0x6A, 0x08C), 0xFFFFFFFFu);
}

}  // namespace
