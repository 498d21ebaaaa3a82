// The EC model driven through the I/O bus: status bits, the command set, and the board's faults.
#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/embedded_controller.h"
#include "platform/machine/machine.h"

namespace {

using platform::AccessWidth;
using platform::EcReceivedByte;
using platform::EmbeddedController;
using platform::EmbeddedControllerSettings;

constexpr uint8_t Obf = EmbeddedController::StatusOutputFull;
constexpr uint8_t Ibf = EmbeddedController::StatusInputFull;
constexpr uint8_t Cmd = EmbeddedController::StatusCommand;

struct EcBench {
  // The settings are taken by value and moved on, so each bench has its own copy and a test can
  // reuse or change its settings freely.
  explicit EcBench(EmbeddedControllerSettings settings) : ec(machine, std::move(settings)) {}
  // Port 0x66 gives the status when read and takes a command when written; port 0x62 carries data
  // both ways.
  uint8_t Status() { return static_cast<uint8_t>(machine.Io().Read(0x66, AccessWidth::Byte)); }
  // Not a passive look: each read takes one byte out of the output buffer, so tests must check the
  // status before calling this.
  uint8_t Data() { return static_cast<uint8_t>(machine.Io().Read(0x62, AccessWidth::Byte)); }
  void Command(uint8_t c) { machine.Io().Write(0x66, AccessWidth::Byte, c); }
  void Write(uint8_t d) { machine.Io().Write(0x62, AccessWidth::Byte, d); }

  // Must stay declared before ec, whose constructor is handed this machine: members are built in
  // declaration order and destroyed in reverse.
  platform::Machine machine;
  EmbeddedController ec;
};

EmbeddedControllerSettings Knows() {
  EmbeddedControllerSettings s;
  // 0x90 answers two bytes; 0x81 is in the command set but has an empty answer.
  s.commands = {{0x90, {0x1A, 0x05}}, {0x81, {}}};
  return s;
}

TEST(EmbeddedController, CommandAnswersItsBytesOneAtATime) {
  EcBench bench(Knows());
  EXPECT_EQ(bench.Status(), 0);
  bench.Command(0x90);
  EXPECT_EQ(bench.Status(), Obf | Cmd);
  EXPECT_EQ(bench.Data(), 0x1A);
  // Taking the first byte puts the second into the buffer, so the output-full bit is still set. It
  // drops only after 0x05 has been read.
  EXPECT_EQ(bench.Status(), Obf | Cmd);
  EXPECT_EQ(bench.Data(), 0x05);
  EXPECT_EQ(bench.Status(), Cmd);
  bench.Write(0x33);  // an argument byte clears the command bit
  EXPECT_EQ(bench.Status(), 0);
  EXPECT_EQ(bench.ec.Received(), (std::vector<EcReceivedByte>{{EcReceivedByte::Kind::Command, 0x90},
                                                              {EcReceivedByte::Kind::Data, 0x33}}));
  EXPECT_TRUE(bench.machine.GuestErrors().Messages().empty());
}

TEST(EmbeddedController, WhatARealEcWouldNotAcceptIsAGuestError) {
  EcBench bench(Knows());
  bench.Command(0x42);                                     // not in the command set: no answer
  EXPECT_EQ(bench.Status() & Obf, 0);
  EXPECT_EQ(bench.Data(), 0x00);                           // empty output buffer
  // One error for the unknown command and one for reading the empty buffer.
  EXPECT_EQ(bench.machine.GuestErrors().Messages().size(), 2u);
}

TEST(EmbeddedController, Faults) {
  {
    EmbeddedControllerSettings s = Knows();
    s.staleOutput = 0x77;
    EcBench bench(s);
    // The leftover byte shows before any command was sent, so the command bit is clear. A single
    // read drains it.
    EXPECT_EQ(bench.Status(), Obf);
    EXPECT_EQ(bench.Data(), 0x77);
    EXPECT_EQ(bench.Status(), 0);
  }
  {
    EmbeddedControllerSettings s = Knows();
    s.inputNeverDrains = true;
    EcBench bench(s);
    bench.Command(0x90);
    // Stands for a guest that polls for the input buffer to drain; no number of status reads frees
    // it.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(bench.Status() & Ibf, Ibf);
    EXPECT_EQ(bench.Status() & Obf, 0);
    bench.Write(0x01);  // into the full buffer: lost
    // The list is empty even of 0x90: that command filled the buffer but was never taken from it.
    // Only the second write, which found the buffer full, is a guest error.
    EXPECT_TRUE(bench.ec.Received().empty());
    EXPECT_EQ(bench.machine.GuestErrors().Messages().size(), 1u);
  }
  {
    EmbeddedControllerSettings s = Knows();
    s.noAnswer = true;
    EcBench bench(s);
    bench.Command(0x90);
    // The command is taken and recorded, and the input buffer is free again, but no output ever
    // appears. This differs from the fault above, where the command is never taken.
    EXPECT_EQ(bench.Status(), Cmd);
    EXPECT_EQ(bench.ec.Received().size(), 1u);
    EXPECT_TRUE(bench.ec.PendingOutput().empty());
  }
}

}  // namespace
