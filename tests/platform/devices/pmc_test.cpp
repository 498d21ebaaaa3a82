// The PMC mailbox model through the memory map: the busy bit for the board's latency in virtual
// time, the answers of sub-commands 1, 4 and 6, the faults, refused accesses, and the rest of the
// window as preset storage.
#include <gtest/gtest.h>

#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Drives the PMC mailbox as a guest does: write a command, watch the status while virtual time
// moves, then read the answer from the buffer. Reading the status does not move time, so the
// latency can be checked to the nanosecond. Two tests use a Pmc alone with chosen settings; the
// last uses the whole chipset.
constexpr uint32_t Command = 0xFE000000, Status = 0xFE000004, ReadBuffer = 0xFE000090;

TEST(PmcTest, BusyLastsTheLatencyInVirtualTimeThenTheAnswerIsThere) {
  Machine machine;
  Pmc& pmc = machine.Emplace<Pmc>(machine, PmcSettings{0x8877665544332211ull, 5000, PmcFault::None});
  EXPECT_EQ(machine.MemRead(Status, AccessWidth::Dword), 0u);
  // The sub-command is in bits 12 to 15: 0x000410A6 asks for 1, 0x000460A6 for 6 and 0x000440A6
  // for 4.
  machine.MemWrite(Command, AccessWidth::Dword, 0x000410A6);
  EXPECT_EQ(machine.MemRead(Status, AccessWidth::Dword), Pmc::StatusBusy);
  machine.AdvanceNs(4999);
  EXPECT_EQ(machine.MemRead(Status, AccessWidth::Dword), Pmc::StatusBusy);
  machine.AdvanceNs(1);
  EXPECT_EQ(machine.MemRead(Status, AccessWidth::Dword), 0u);
  // The 64-bit value from the settings is split with its low half first.
  EXPECT_EQ(machine.MemRead(ReadBuffer, AccessWidth::Dword), 0x44332211u);
  EXPECT_EQ(machine.MemRead(ReadBuffer + 4, AccessWidth::Dword), 0x88776655u);

  machine.MemWrite(Command, AccessWidth::Dword, 0x000460A6);
  // Waits out the latency so that the next command does not meet a busy mailbox.
  machine.AdvanceNs(5000);
  machine.MemWrite(Command, AccessWidth::Dword, 0x000440A6);
  // No time has passed since the last command, so its effect must not wait for the latency.
  EXPECT_TRUE(pmc.Rearmed());
  EXPECT_TRUE(pmc.Cleared());
  ASSERT_EQ(pmc.Requests().size(), 3u);
  EXPECT_EQ(pmc.Requests()[2].SubCommand(), 4);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

TEST(PmcTest, FaultsAndRefusedCommandsShowInTheStatus) {
  struct Case {
    const char* name;
    PmcFault fault;
    uint32_t command;
    uint32_t statusLater;
    bool guestError;
  } cases[] = {
      {"busy for ever", PmcFault::StuckBusy, 0x000410A6, Pmc::StatusBusy, false},
      {"error bit", PmcFault::Error, 0x000410A6, Pmc::StatusError, false},
      {"unknown sub-command", PmcFault::None, 0x000420A6, Pmc::StatusError, true},
      {"unknown command", PmcFault::None, 0x000410A7, Pmc::StatusError, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    machine.Emplace<Pmc>(machine, PmcSettings{1, 1000, c.fault});
    machine.MemWrite(Command, AccessWidth::Dword, c.command);
    // One second is far beyond the 1000 ns latency, so a busy bit seen now is there to stay.
    machine.AdvanceNs(1000000000);
    EXPECT_EQ(machine.MemRead(Status, AccessWidth::Dword), c.statusLater);
    EXPECT_EQ(machine.GuestErrors().Empty(), !c.guestError);
  }
}

TEST(PmcTest, MailboxRefusesOtherWidthsAndWritesToItsAnswersWhileTheRestIsStorage) {
  Machine machine;
  InstallChipset(machine);
  machine.MemWrite(Status, AccessWidth::Dword, 3);
  machine.MemWrite(ReadBuffer, AccessWidth::Dword, 5);
  EXPECT_EQ(machine.MemRead(Command, AccessWidth::Byte), 0u);
  // One message each for the two writes and the byte read.
  EXPECT_EQ(machine.GuestErrors().Messages().size(), 3u);
  EXPECT_EQ(machine.MemRead(Status, AccessWidth::Dword), 0u);
  EXPECT_EQ(machine.MemRead(ReadBuffer, AccessWidth::Dword), 0u);

  // The byte the ME policy reads, as earlier firmware left it.
  machine.MemWrite(0xFE001024, AccessWidth::Byte, 4);
  EXPECT_EQ(machine.MemRead(0xFE001024, AccessWidth::Dword), 4u);
  EXPECT_EQ(machine.Memory().Owner(0xFE00FFFF), "PMC registers");
}

}  // namespace
}  // namespace platform
