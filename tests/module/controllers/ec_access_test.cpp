// The EC port protocol against the EC model: what reaches ports 0x62 and 0x66, the bounds of every
// wait and the statuses they end with.
#include <gtest/gtest.h>

#include <vector>

#include "module/controllers/ec_access.h"
#include "module/controllers/ec_service.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace {

using platform::AccessDirection;
using platform::AccessKind;
using platform::AccessRecord;
using platform::AccessWidth;
using platform::EcReceivedByte;

constexpr EcReceivedByte Command(uint8_t value) { return {EcReceivedByte::Kind::Command, value}; }
constexpr EcReceivedByte Data(uint8_t value) { return {EcReceivedByte::Kind::Data, value}; }

// The model with the board's EC settings; the PM timer steps 15 us per read so that a wait that
// runs to its bound costs few reads.
class EcAccessTest : public ::testing::Test {
 protected:
  void Install(platform::EmbeddedControllerSettings ec) {
    platform::ChipsetSettings settings;
    settings.pmTimer.readStepNs = 15000;
    settings.ec = std::move(ec);
    chipset = platform::InstallChipset(machine, settings);
    machine.Log().Clear();
  }
  static platform::EmbeddedControllerSettings Knows() {
    platform::EmbeddedControllerSettings ec;
    ec.commands = {{0x80, {0x42}}, {0x90, {0x1A, 0x05}}};
    return ec;
  }
  std::vector<AccessRecord> EcAccesses() const {
    std::vector<AccessRecord> ec;
    for (const AccessRecord& r : machine.Log().Entries())
      if (r.kind == AccessKind::Io && (r.address == EcDataPort || r.address == EcCommandPort)) ec.push_back(r);
    return ec;
  }

  platform::Machine machine;
  platform::ActiveMachineScope scope{machine};
  platform::Chipset chipset;
};

TEST_F(EcAccessTest, CommandAndDataRoundTripThroughTheServiceRoutine) {
  Install(Knows());
  uint8_t result = 0;
  EXPECT_EQ(EcCommandService(EcServiceSendCommand, 0x80, 0xEE, &result), EFI_SUCCESS);
  EXPECT_EQ(EcCommandService(EcServiceWriteData, 0xEE, 0x10, &result), EFI_SUCCESS);
  EXPECT_EQ(EcCommandService(EcServiceReadData, 0xEE, 0xEE, &result), EFI_SUCCESS);
  EXPECT_EQ(result, 0x42);
  EXPECT_EQ(chipset.ec->Received(), (std::vector<EcReceivedByte>{Command(0x80), Data(0x10)}));
  EXPECT_TRUE(machine.GuestErrors().Messages().empty());
}

TEST_F(EcAccessTest, StaleOutputByteIsReadAndDiscardedBeforeTheCommand) {
  platform::EmbeddedControllerSettings ec = Knows();
  ec.staleOutput = 0x77;
  Install(ec);
  ASSERT_EQ(EcSendCommand(0x90), EFI_SUCCESS);
  const std::vector<AccessRecord> log = EcAccesses();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].address, EcCommandPort);  // status: output full
  EXPECT_EQ(log[0].value & EcStatusOutputFull, EcStatusOutputFull);
  EXPECT_EQ(log[1].address, EcDataPort);  // the stale byte, thrown away
  EXPECT_EQ(log[1].value, 0x77u);
  EXPECT_EQ(log[2].address, EcCommandPort);  // status: clear
  EXPECT_EQ(log[3].direction, AccessDirection::Write);
  EXPECT_EQ(log[3].address, EcCommandPort);
  EXPECT_EQ(log[3].value, 0x90u);
  // The answer is the command's, not the stale byte.
  uint8_t major = 0, minor = 0;
  EXPECT_EQ(EcReadData(&major), EFI_SUCCESS);
  EXPECT_EQ(EcReadData(&minor), EFI_SUCCESS);
  EXPECT_EQ(major, 0x1A);
  EXPECT_EQ(minor, 0x05);
}

TEST_F(EcAccessTest, UnknownKindsTouchNoPort) {
  Install(Knows());
  for (const uint32_t kind : {0u, 4u, 0x101u, 0xFFFFFFFFu}) {
    uint8_t result = 0xA5;
    EXPECT_EQ(EcCommandService(kind, 0x80, 0x10, &result), EFI_DEVICE_ERROR) << kind;
    EXPECT_EQ(result, 0xA5) << kind;
  }
  EXPECT_TRUE(machine.Log().Entries().empty());
  EXPECT_TRUE(chipset.ec->Received().empty());
}

TEST_F(EcAccessTest, InputThatNeverDrainsEndsEveryWriteAtItsBound) {
  platform::EmbeddedControllerSettings ec = Knows();
  ec.inputNeverDrains = true;
  Install(ec);
  ASSERT_EQ(EcSendCommand(0x80), EFI_SUCCESS);  // the first byte finds the buffer empty, and stays
  machine.Log().Clear();

  const uint64_t start = machine.NowNs();
  uint64_t reads = chipset.ec->StatusReads();
  EXPECT_EQ(EcWriteData(0x10), EFI_DEVICE_ERROR);
  // One status read before the first wait and one after each of the 0x20000 waits of 15 us.
  EXPECT_EQ(chipset.ec->StatusReads() - reads, 0x20000u + 1);
  EXPECT_GE(machine.NowNs() - start, 0x20000ull * 15000);

  reads = chipset.ec->StatusReads();
  EXPECT_EQ(EcSendCommand(0x90), EFI_TIMEOUT);
  // The command counts 10 per wait of 10 us: 13,108 waits reach 0x20000.
  EXPECT_EQ(chipset.ec->StatusReads() - reads, 13108u + 1);
  // Neither byte was written: a write into the full buffer would be reported as lost.
  EXPECT_TRUE(machine.GuestErrors().Messages().empty());
  EXPECT_TRUE(chipset.ec->Received().empty());
}

TEST_F(EcAccessTest, NoAnswerTimesOutAndLeavesTheResultAlone) {
  platform::EmbeddedControllerSettings ec = Knows();
  ec.noAnswer = true;
  Install(ec);
  ASSERT_EQ(EcCommandService(EcServiceSendCommand, 0x90, 0, nullptr), EFI_SUCCESS);
  machine.Log().Clear();
  const uint64_t reads = chipset.ec->StatusReads();
  uint8_t result = 0xA5;
  EXPECT_EQ(EcCommandService(EcServiceReadData, 0, 0, &result), EFI_TIMEOUT);
  EXPECT_EQ(result, 0xA5);
  EXPECT_EQ(chipset.ec->StatusReads() - reads, 0x20000u + 1);
  // The data port was never read: the model reports a read of its empty output buffer.
  EXPECT_TRUE(machine.GuestErrors().Messages().empty());
}

// An EC whose output buffer never empties, however often it is read: the model has no such
// fault, so the test answers the ports itself.
class StuckOutput final : public platform::IoHandler {
 public:
  uint32_t IoRead(uint16_t, platform::AccessWidth) override {
    ++reads;
    return EcStatusOutputFull;
  }
  void IoWrite(uint16_t, platform::AccessWidth, uint32_t) override { ++writes; }
  unsigned reads = 0;
  unsigned writes = 0;
};

TEST_F(EcAccessTest, OutputThatNeverEmptiesEndsTheCommandWithTimeout) {
  platform::EmbeddedControllerSettings ec;
  ec.present = false;
  Install(ec);
  StuckOutput data, status;
  machine.Io().Map(EcDataPort, 1, data, "stuck EC data");
  machine.Io().Map(EcCommandPort, 1, status, "stuck EC status");
  EXPECT_EQ(EcSendCommand(0x90), EFI_TIMEOUT);
  // A byte discarded after each of the 13,108 waits of 10 us, then no command.
  EXPECT_EQ(data.reads, 13108u);
  EXPECT_EQ(status.reads, 13108u + 1);
  EXPECT_EQ(data.writes + status.writes, 0u);
}

}  // namespace
