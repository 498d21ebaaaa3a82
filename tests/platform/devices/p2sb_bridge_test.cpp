// The P2SB bridge driven register by register, as a guest would, without the module's
// SidebandMessage: the engine's own behaviour (routing, completion, busy, the window and its BAR).
#include <gtest/gtest.h>

#include "platform/devices/p2sb_bridge.h"
#include "platform/devices/sideband_register_file.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Drives the sideband engine through its configuration registers and compares what comes back with
// what the target behind port 0x6E holds. Send loads address, data and routing, starts the message
// and returns the first status read; Data fetches the result. The fixture shares one machine, one
// bridge and one register file, so a test can set up the target directly, go through the engine or
// the private window, and then look at the target again.
constexpr uint32_t Config(uint16_t reg) { return PciEcamWindow::Base + P2sbBridge::Location.WindowOffset() + reg; }

class P2sbBridgeTest : public ::testing::Test {
 protected:
  // Splits the offset over two registers: for port 0x6E and offset 0x123456789A the first gets
  // 0x6E00789A and the second 0x00123456. The returned status counts as one poll, so a busy target
  // still shows bit 0 set in it.
  uint16_t Send(uint8_t port, uint8_t opcode, uint64_t offset, uint32_t data, uint8_t fid = 0, bool posted = false) {
    machine.MemWrite(Config(P2sbBridge::SbiAddr), AccessWidth::Dword, uint32_t{port} << 24 | (offset & 0xFFFF));
    machine.MemWrite(Config(P2sbBridge::SbiExtAddr), AccessWidth::Dword, static_cast<uint32_t>(offset >> 16));
    // The 0xF in the top four bits and fid in the low byte come back as 0xF and 0x5 in the message
    // record checked below.
    machine.MemWrite(Config(P2sbBridge::SbiRid), AccessWidth::Word, 0xF000u | fid);
    machine.MemWrite(Config(P2sbBridge::SbiData), AccessWidth::Dword, data);
    // Bit 0 starts the message, so this write must come after the other four. The opcode is in
    // bits 8 to 15 and bit 7 marks a posted message.
    machine.MemWrite(Config(P2sbBridge::SbiStat), AccessWidth::Word, uint32_t{opcode} << 8 | (posted ? 0x80 : 0) | 1);
    return static_cast<uint16_t>(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word));
  }
  uint32_t Data() { return machine.MemRead(Config(P2sbBridge::SbiData), AccessWidth::Dword); }

  Machine machine;
  // The bridge and the register file are created through machine, so machine has to be declared
  // before them.
  P2sbBridge& bridge = machine.Emplace<P2sbBridge>(machine);
  SidebandRegisterFile& gpio = machine.Emplace<SidebandRegisterFile>("community");
  void SetUp() override { bridge.AttachTarget(0x6E, gpio); }
};

TEST_F(P2sbBridgeTest, HeaderAnswersAsIntelFunction) {
  EXPECT_EQ(machine.MemRead(Config(0), AccessWidth::Word), 0x8086u);
  EXPECT_EQ(machine.MemRead(Config(2), AccessWidth::Word), P2sbBridge::DefaultDeviceId);
  bridge.SetVisibility(PciVisibility::Hidden);
  EXPECT_EQ(machine.MemRead(Config(0), AccessWidth::Word), 0xFFFFu);
}

TEST_F(P2sbBridgeTest, MessagesReachTheTargetOfTheirPort) {
  EXPECT_EQ(Send(0x6E, 0x01, 0x123456789AULL, 0xCAFEF00D, 0x5, true), 0x0180u);  // idle, response 0
  EXPECT_EQ(gpio.Register(0x123456789AULL), 0xCAFEF00Du);
  EXPECT_EQ(bridge.Messages().back(),
            (SidebandMessageRecord{0x6E, 0x01, 0x123456789AULL, true, 0x5, 0xF, 0xCAFEF00D, SidebandResponse::Successful}));

  gpio.SetPciRegister(0x10, 0xFED00000);
  EXPECT_EQ(Send(0x6E, 0x04, 0x10, 0), 0x0400u);
  EXPECT_EQ(Data(), 0xFED00000u);
  // Opcode 6 returns what opcode 1 stored above, so both address the same register; opcode 4 reads
  // the value set through SetPciRegister.
  EXPECT_EQ(Send(0x6E, 0x06, 0x123456789AULL, 0), 0x0600u);
  EXPECT_EQ(Data(), 0xCAFEF00Du);

  // GPIO lock/unlock writes the register that the window reads back.
  EXPECT_EQ(Send(0x6E, 0x13, 0x0A00, 0x0000FFFF), 0x1300u);
  EXPECT_EQ(machine.MemRead(0xFD6E0A00, AccessWidth::Dword), 0x0000FFFFu);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(P2sbBridgeTest, CompletionStatusInBitsOneAndTwo) {
  struct Case {
    uint8_t port;
    uint8_t opcode;
    // Empty where the failure must come from the port or the opcode; the target is then set to
    // answer successfully.
    std::optional<SidebandResponse> targetAnswers;
    uint16_t status;
  };
  // The response sits in bits 1 and 2 under the opcode: 1 gives 0x0002, 2 gives 0x0704 and 3 gives
  // 0x0106.
  const Case cases[] = {
      {0x6E, 0x00, SidebandResponse::Unsuccessful, 0x0002},
      {0x6E, 0x07, SidebandResponse::PoweredDown, 0x0704},
      {0x6E, 0x01, SidebandResponse::Mixed, 0x0106},
      {0x99, 0x01, std::nullopt, 0x0104},  // no endpoint at this port
      {0x6E, 0x02, std::nullopt, 0x0202},  // an opcode no endpoint understands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "port " << int{c.port} << " opcode " << int{c.opcode});
    gpio.SetResponse(c.targetAnswers.value_or(SidebandResponse::Successful));
    gpio.SetRegister(0x40, 0x11111111);
    machine.MemWrite(Config(P2sbBridge::SbiData), AccessWidth::Dword, 0x77777777);
    EXPECT_EQ(Send(c.port, c.opcode, 0x40, 0x22222222), c.status);
    if (c.opcode == 0x00) {
      // 0x22222222 is what Send put in the data register; delivered data would have been the
      // target's 0x11111111.
      EXPECT_EQ(Data(), 0x22222222u);  // a failed read returns no data
    }
    EXPECT_EQ(gpio.Register(0x40), 0x11111111u);          // a failed write changes nothing
  }
}

TEST_F(P2sbBridgeTest, BusyTargetHoldsTheEngineForItsPolls) {
  gpio.SetRegister(0x8, 0xABCD);
  // The read inside Send is poll 1 and the next two are polls 2 and 3; the fourth read finds the
  // message complete.
  gpio.SetBusyPolls(3);
  EXPECT_EQ(Send(0x6E, 0x00, 0x8, 0) & 1, 1u);  // first poll
  EXPECT_EQ(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word) & 1, 1u);
  EXPECT_EQ(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word) & 1, 1u);
  EXPECT_TRUE(gpio.Received().empty());  // not delivered before it completes
  EXPECT_EQ(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word), 0x0000u);
  EXPECT_EQ(Data(), 0xABCDu);

  gpio.SetBusyPolls(UINT32_MAX);
  Send(0x6E, 0x00, 0x8, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word) & 1, 1u);
}

TEST_F(P2sbBridgeTest, HungEngineIsNotRestartedByRewritingItsBusyBit) {
  // Poke sets the busy bit directly, so the engine looks busy although no message was ever sent.
  bridge.Function().Poke(P2sbBridge::SbiStat, AccessWidth::Word, 0x0001);
  machine.MemWrite(Config(P2sbBridge::SbiAddr), AccessWidth::Dword, 0x6E000000);
  machine.MemWrite(Config(P2sbBridge::SbiStat), AccessWidth::Word, 0x0101);
  EXPECT_TRUE(bridge.Messages().empty());
  // The opcode bits are stored, but bit 0 was already 1, so the write starts nothing.
  EXPECT_EQ(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word), 0x0101u);
}

TEST_F(P2sbBridgeTest, ResponseBitsBelongToTheEngine) {
  // Sets only the two response bits; bit 0 is clear, so no message starts.
  machine.MemWrite(Config(P2sbBridge::SbiStat), AccessWidth::Word, 0x0006);
  EXPECT_EQ(machine.MemRead(Config(P2sbBridge::SbiStat), AccessWidth::Word), 0u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("read-only bits"), 1u);
}

TEST_F(P2sbBridgeTest, PrivateWindowReachesTargetsAndFollowsSbregBar) {
  machine.MemWrite(0xFD6E0004, AccessWidth::Word, 0x1234);
  EXPECT_EQ(gpio.Register(0x4), 0x1234u);
  // The low byte of the 0x1234 just written.
  EXPECT_EQ(machine.MemRead(0xFD6E0004, AccessWidth::Byte), 0x34u);
  EXPECT_EQ(machine.MemRead(0xFD550000, AccessWidth::Dword), 0xFFFFFFFFu);
  EXPECT_EQ(machine.GuestErrors().CountContaining("port 0x55"), 1u);

  // Moving the BAR moves the whole window: port 0x6E is now at 0xE06E0000 and its old address has
  // no owner.
  machine.MemWrite(Config(0x10), AccessWidth::Dword, 0xE0000000);
  EXPECT_EQ(bridge.WindowBase(), 0xE0000000u);
  EXPECT_EQ(machine.MemRead(0xE06E0004, AccessWidth::Word), 0x1234u);
  EXPECT_EQ(machine.Memory().Owner(0xFD6E0004), "");

  // Clearing memory decoding in the command register closes the window but keeps the BAR, so
  // setting bit 1 again brings it back at 0xE0000000.
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0000);
  EXPECT_EQ(bridge.WindowBase(), std::nullopt);
  machine.MemWrite(Config(0x04), AccessWidth::Word, 0x0002);
  EXPECT_EQ(bridge.WindowBase(), 0xE0000000u);

  // Hiding the bridge leaves the window decoding.
  bridge.SetVisibility(PciVisibility::Hidden);
  EXPECT_EQ(machine.MemRead(0xE06E0004, AccessWidth::Word), 0x1234u);
}

}  // namespace
}  // namespace platform
