// The PCH root ports, their controllers' function numbers and the device behind each link: what a
// link check sees through the memory-mapped configuration window, driven by the writes it makes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Plays the steps of a link check against the root ports: lend a port bus numbers, probe for the
// device behind it, retrain, lower the speed and probe again. Config builds the configuration
// address, Port fixes it to the root ports on bus 0 and Behind to the device on bus 1, which
// answers only while a port forwards that bus and its link is up. The fixture's helpers make the
// same writes on one shared machine. Other tests cover the function numbers held by the
// controllers, the capability lists and the record kept of each session.
constexpr uint32_t Config(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
  return PciEcamWindow::Base + PciLocation(PciBus(bus), PciDeviceNumber(device), PciFunctionNumber(function)).WindowOffset() + reg;
}
// Takes a function number, not a port index. The two differ once the board renumbers them: with
// functions {2, 3, 0, 1, ...} port 0 is reached by Port(2, reg).
constexpr uint32_t Port(uint8_t function, uint16_t reg) { return Config(0, 28, function, reg); }
constexpr uint32_t Behind(uint16_t reg) { return Config(1, 0, 0, reg); }
// Port ID 0x81, for example, gives 0xFD810000.
constexpr uint32_t ControllerWindow(uint8_t portId) { return 0xFD000000u | uint32_t{portId} << 16; }

// Changes the link of port 0 alone and leaves every other setting at its default.
ChipsetSettings WithPort0(RootPortLink link) {
  ChipsetSettings settings;
  settings.rootPorts.ports[0].link = link;
  return settings;
}

// Nothing is installed on construction, so that each test can choose its settings. Install has to
// run before the other helpers, which need the ports' registers to be there.
class RootPortTest : public ::testing::Test {
 protected:
  void Install(const ChipsetSettings& settings = {}) { chipset = InstallChipset(machine, settings); }
  // Reads the vendor ID, where 0xFFFF means that nothing answered.
  uint16_t ProbeBehind() { return static_cast<uint16_t>(machine.MemRead(Behind(0), AccessWidth::Word)); }
  // From the low byte up: primary bus 0, secondary 1, subordinate 1. The port then forwards bus 1
  // only, the bus that Behind addresses.
  void LendBus(uint8_t function) { machine.MemWrite(Port(function, 0x18), AccessWidth::Dword, 0x00010100); }
  // Zeroes the three bus numbers, so the port forwards nothing.
  void TakeBusBack(uint8_t function) { machine.MemWrite(Port(function, 0x18), AccessWidth::Dword, 0xFF000000); }
  // 0x10 disables the link; 0x20 clears that bit and requests a retrain. One call therefore counts
  // as one disable and one retrain in a session.
  void Retrain(uint8_t function) {
    machine.MemWrite(Port(function, 0x50), AccessWidth::Byte, 0x10);
    machine.MemWrite(Port(function, 0x50), AccessWidth::Byte, 0x20);
  }
  // Puts 1 into the target speed of Link Control 2 and keeps the other bits: a speed of 3 loses
  // bit 1 and becomes 1.
  void DropTo2_5GTs(uint8_t function) {
    const uint32_t value = machine.MemRead(Port(function, 0x70), AccessWidth::Byte);
    machine.MemWrite(Port(function, 0x70), AccessWidth::Byte, (value & ~2u) | 1u);
  }

  Machine machine;
  Chipset chipset;
};

TEST_F(RootPortTest, TheDeviceAnswersOnlyOnTheBusThePortForwards) {
  Install();
  EXPECT_EQ(ProbeBehind(), 0xFFFF);  // no bus numbers yet
  LendBus(0);
  EXPECT_EQ(ProbeBehind(), 0x144D);
  EXPECT_EQ(machine.MemRead(Behind(2), AccessWidth::Word), 0xA808u);
  // Only device 0 sits on a link.
  EXPECT_EQ(machine.MemRead(Config(1, 1, 0, 0), AccessWidth::Word), 0xFFFFu);
  TakeBusBack(0);
  EXPECT_EQ(ProbeBehind(), 0xFFFF);
  // Secondary 2, subordinate 3: the device moves to bus 2.
  machine.MemWrite(Port(0, 0x18), AccessWidth::Dword, 0x00030200);
  // Bus 1 is now outside the forwarded range of 2 to 3.
  EXPECT_EQ(ProbeBehind(), 0xFFFF);
  EXPECT_EQ(machine.MemRead(Config(2, 0, 0, 0), AccessWidth::Word), 0x144Du);
  // Bus 3 is within the range, but the device sits only on the secondary bus.
  EXPECT_EQ(machine.MemRead(Config(3, 0, 0, 0), AccessWidth::Word), 0xFFFFu);
  // Subordinate below secondary forwards nothing.
  machine.MemWrite(Port(0, 0x18), AccessWidth::Dword, 0x00000200);
  EXPECT_EQ(machine.MemRead(Config(2, 0, 0, 0), AccessWidth::Word), 0xFFFFu);
  EXPECT_TRUE(machine.GuestErrors().Empty()) << testing::PrintToString(machine.GuestErrors().Messages());
}

// The check's sequence on each kind of link: probe, retrain, speed change, retrain again.
TEST_F(RootPortTest, EachLinkBehaviourAnswersFromItsStepOn) {
  struct Case {
    const char* name;
    RootPortLink link;
    // One entry for each probe whose result is kept; the probe made while the link is disabled is
    // checked separately.
    std::vector<bool> answers;  // at once, after a retrain, after the speed change, after a second retrain
  };
  const Case cases[] = {
      {"present", RootPortLink::Present, {true, true, true, true}},
      {"after a retrain", RootPortLink::AfterRetrain, {false, true, true, true}},
      {"after the speed change", RootPortLink::AfterSpeedChange, {false, false, true, true}},
      {"after a retrain at the low speed", RootPortLink::AfterSlowRetrain, {false, false, false, true}},
      {"never", RootPortLink::Never, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The link remembers which steps it has been through, so each case needs a machine of its own.
    // The fixture's helpers work on the shared machine, which is why their writes are spelled out
    // here.
    Machine local;
    (void)InstallChipset(local, WithPort0(c.link));
    const auto probe = [&] { return local.MemRead(Behind(0), AccessWidth::Word) != 0xFFFF; };
    local.MemWrite(Port(0, 0x18), AccessWidth::Dword, 0x00010100);
    std::vector<bool> seen{probe()};
    local.MemWrite(Port(0, 0x50), AccessWidth::Byte, 0x10);
    EXPECT_FALSE(probe()) << "a disabled link forwards nothing";
    local.MemWrite(Port(0, 0x50), AccessWidth::Byte, 0x20);
    seen.push_back(probe());
    const uint32_t lc2 = local.MemRead(Port(0, 0x70), AccessWidth::Byte);
    local.MemWrite(Port(0, 0x70), AccessWidth::Byte, (lc2 & ~2u) | 1u);
    // Probed without a new retrain: a link that waits for the speed change answers here, while
    // AfterSlowRetrain needs the retrain that follows, as the earlier one was made at the old
    // speed.
    seen.push_back(probe());
    local.MemWrite(Port(0, 0x50), AccessWidth::Byte, 0x10);
    local.MemWrite(Port(0, 0x50), AccessWidth::Byte, 0x20);
    seen.push_back(probe());
    EXPECT_EQ(seen, c.answers);
    EXPECT_TRUE(local.GuestErrors().Empty());
  }
}

TEST_F(RootPortTest, LinkStatusFollowsTheLinkAndRetrainReadsZero) {
  Install();
  // Bit 13 of Link Status reports the data link layer as active.
  EXPECT_EQ(machine.MemRead(Port(0, 0x52), AccessWidth::Word) & 0x2000, 0x2000u);
  EXPECT_EQ(machine.MemRead(Port(0, 0x52), AccessWidth::Word) & 0xF, 3u);  // 8 GT/s
  machine.MemWrite(Port(0, 0x50), AccessWidth::Byte, 0x10);
  EXPECT_EQ(machine.MemRead(Port(0, 0x52), AccessWidth::Word) & 0x2000, 0u);
  EXPECT_EQ(machine.MemRead(Port(0, 0x50), AccessWidth::Byte), 0x10u);
  machine.MemWrite(Port(0, 0x50), AccessWidth::Byte, 0x20);
  // The retrain bit is a request and is not stored, unlike the disable bit, which read back as
  // 0x10 above. This write also cleared the disable, so the link is active again.
  EXPECT_EQ(machine.MemRead(Port(0, 0x50), AccessWidth::Byte), 0x00u);
  EXPECT_EQ(machine.MemRead(Port(0, 0x52), AccessWidth::Word) & 0x2000, 0x2000u);
  // An empty slot never shows an active link.
  EXPECT_EQ(machine.MemRead(Port(1, 0x52), AccessWidth::Word) & 0x2000, 0u);
}

// A capability walk as the subsystem-ID programming makes it: from 0x34, IDs at +0, next at +1.
TEST_F(RootPortTest, IsABridgeWithASubsystemCapabilityWhoseIdsAreWritable) {
  Install();
  // The mask removes bit 7, the multi-function flag, and leaves the header type.
  EXPECT_EQ(machine.MemRead(Port(3, 0x0E), AccessWidth::Byte) & 0x7F, 1u);  // type 1 header
  EXPECT_EQ(machine.MemRead(Port(3, 0x0A), AccessWidth::Word), 0x0604u);
  EXPECT_EQ(machine.MemRead(Port(3, 0x02), AccessWidth::Word), 0x4DBBu);
  std::vector<std::pair<uint8_t, uint8_t>> chain;
  uint8_t next = static_cast<uint8_t>(machine.MemRead(Port(3, 0x34), AccessWidth::Byte));
  // The limit of 16 entries ends the walk even if the list loops.
  while (next != 0 && chain.size() < 16) {
    chain.emplace_back(next, static_cast<uint8_t>(machine.MemRead(Port(3, next), AccessWidth::Byte)));
    next = static_cast<uint8_t>(machine.MemRead(Port(3, next + 1), AccessWidth::Byte));
  }
  EXPECT_EQ(chain, (std::vector<std::pair<uint8_t, uint8_t>>{{0x40, 0x10}, {0x80, 0x05}, {0x90, 0x0D}, {0xA0, 0x01}}));
  // The subsystem IDs are four bytes into the capability with ID 0x0D, found at 0x90.
  machine.MemWrite(Port(3, 0x94), AccessWidth::Dword, 0x72701458);
  EXPECT_EQ(machine.MemRead(Port(3, 0x94), AccessWidth::Dword), 0x72701458u);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(RootPortTest, ControllersHoldTheBoardsFunctionNumbers) {
  ChipsetSettings settings;
  // Entry i is the function number of root port i. Each controller holds four of them, one per hex
  // digit with its first port lowest: 2, 3, 0, 1 reads as 0x1032 and 7, 6, 5, 4 as 0x4567.
  settings.rootPorts.functions = {2, 3, 0, 1, 7, 6, 5, 4};
  Install(settings);
  EXPECT_EQ(machine.MemRead(ControllerWindow(0x80), AccessWidth::Dword), 0x1032u);
  EXPECT_EQ(machine.MemRead(ControllerWindow(0x81), AccessWidth::Dword), 0x4567u);
  // Root port 0 (the NVMe drive) now answers at function 2, root port 2 at function 0.
  EXPECT_EQ(machine.MemRead(Port(2, 0x02), AccessWidth::Word), 0x4DB8u);
  EXPECT_EQ(machine.MemRead(Port(0, 0x02), AccessWidth::Word), 0x4DBAu);
  ASSERT_NE(chipset.rootPortControllers[1], nullptr);
  uint32_t data = 0;
  EXPECT_EQ(chipset.rootPortControllers[1]->PrivateControlRead(0, data), SidebandResponse::Successful);
  EXPECT_EQ(data, 0x4567u);
  // Offset 0 is answered, offset 4 is not.
  EXPECT_EQ(chipset.rootPortControllers[1]->PrivateControlRead(4, data), SidebandResponse::Unsuccessful);
  EXPECT_TRUE(machine.GuestErrors().Empty());
  // Locked by earlier firmware.
  machine.MemWrite(ControllerWindow(0x80), AccessWidth::Dword, 0);
  EXPECT_EQ(machine.MemRead(ControllerWindow(0x80), AccessWidth::Dword), 0x1032u);
  EXPECT_FALSE(machine.GuestErrors().Empty());
}

TEST_F(RootPortTest, APortTheBoardLacksReadsAllOnes) {
  ChipsetSettings settings;
  settings.rootPorts.ports[5].present = false;
  Install(settings);
  EXPECT_EQ(chipset.rootPorts[5], nullptr);
  EXPECT_EQ(machine.MemRead(Port(5, 0), AccessWidth::Dword), 0xFFFFFFFFu);
  // The neighbouring port still answers, so only the missing one is gone.
  EXPECT_EQ(machine.MemRead(Port(4, 0), AccessWidth::Word), 0x8086u);
}

TEST_F(RootPortTest, TheDeviceCarriesTheBoardsCapabilityListLoopsIncluded) {
  ChipsetSettings settings;
  settings.rootPorts.ports[0].endpoint.capabilities = {{0x48, 0x10}, {0x60, 0x05}};
  // Makes the last capability point back to the first, so the list runs 0x48, 0x60, 0x48 without
  // end.
  settings.rootPorts.ports[0].endpoint.lastNext = 0x48;
  Install(settings);
  LendBus(0);
  EXPECT_EQ(machine.MemRead(Behind(0x06), AccessWidth::Word) & 0x10, 0x10u);
  EXPECT_EQ(machine.MemRead(Behind(0x34), AccessWidth::Byte), 0x48u);
  // The low byte is the capability ID and the high byte the next pointer: 0x10 followed by 0x60.
  EXPECT_EQ(machine.MemRead(Behind(0x48), AccessWidth::Word), 0x6010u);
  EXPECT_EQ(machine.MemRead(Behind(0x60), AccessWidth::Word), 0x4805u);
  EXPECT_EQ(machine.MemRead(Behind(0x40), AccessWidth::Dword), 0u);
  // No capabilities: the status bit is clear and the pointer 0.
  Machine bare;
  ChipsetSettings none;
  none.rootPorts.ports[0].endpoint.capabilities.clear();
  (void)InstallChipset(bare, none);
  bare.MemWrite(Port(0, 0x18), AccessWidth::Dword, 0x00010100);
  EXPECT_EQ(bare.MemRead(Behind(0x06), AccessWidth::Word) & 0x10, 0u);
  EXPECT_EQ(bare.MemRead(Behind(0x34), AccessWidth::Byte), 0u);
}

TEST_F(RootPortTest, TheProbesPatternWriteIsDroppedWithoutComplaint) {
  Install();
  LendBus(0);
  machine.MemWrite(Behind(0), AccessWidth::Dword, 0x12345678);
  // Device ID 0xA808 above vendor ID 0x144D, both unchanged by the write.
  EXPECT_EQ(machine.MemRead(Behind(0), AccessWidth::Dword), 0xA808144Du);
  TakeBusBack(0);
  EXPECT_EQ(machine.MemRead(Port(0, 0x18), AccessWidth::Dword), 0x00000000u);  // latency timer stays 0
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST_F(RootPortTest, EachLendingOfBusNumbersIsRecordedAsASession) {
  // With this link the device stays silent after the retrain and answers only once the speed has
  // been lowered.
  Install(WithPort0(RootPortLink::AfterSpeedChange));
  machine.AdvanceNs(5000);
  LendBus(0);
  EXPECT_EQ(ProbeBehind(), 0xFFFF);
  Retrain(0);
  machine.AdvanceNs(1000);
  EXPECT_EQ(ProbeBehind(), 0xFFFF);
  DropTo2_5GTs(0);
  // The session must report this write as portConfigurationChanged.
  machine.MemWrite(Port(0, 0xD8), AccessWidth::Word, 0x0001);
  machine.AdvanceNs(2000);
  EXPECT_EQ(ProbeBehind(), 0x144D);
  EXPECT_EQ(ProbeBehind(), 0x144D);
  TakeBusBack(0);
  LendBus(0);

  // Taking the bus back closed the first session and the second lending opened another. Only
  // AdvanceNs moves time here: the first starts at 5000 and ends at 5000 + 1000 + 2000 = 8000.
  const auto& sessions = chipset.rootPorts[0]->Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  const RootPortSession& first = sessions[0];
  EXPECT_EQ(first.startNs, 5000u);
  EXPECT_EQ(first.endNs, std::optional<uint64_t>(8000));
  EXPECT_EQ(first.secondaryBus, 1u);
  EXPECT_EQ(first.linkDisables, 1u);
  EXPECT_EQ(first.retrains, 1u);
  EXPECT_TRUE(first.speedChanged);
  EXPECT_TRUE(first.portConfigurationChanged);
  // Holds the state at the time of the answer: one retrain, the lower speed, and 8000 ns.
  ASSERT_TRUE(first.answered.has_value());
  EXPECT_EQ(first.answered->retrains, 1u);
  EXPECT_TRUE(first.answered->speedChanged);
  EXPECT_EQ(first.answered->atNs, 8000u);
  // The second session was neither closed nor probed, so it has no end and no answer.
  EXPECT_FALSE(sessions[1].endNs.has_value());
  EXPECT_FALSE(sessions[1].answered.has_value());
}

}  // namespace
}  // namespace platform
