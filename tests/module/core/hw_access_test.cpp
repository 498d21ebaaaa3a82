// The module's hardware operations run against the simulated machine through the host backend;
// the assertions are on what reached the buses, in the access log.
#include <gtest/gtest.h>

#include <vector>

#include "module/core/hw_access.h"
#include "platform/devices/chipset.h"
#include "platform/devices/sideband_register_file.h"
#include "platform/text/access_text.h"
#include "platform/machine/machine.h"

namespace {

using platform::AccessDirection;
using platform::AccessFilter;
using platform::AccessKind;
using platform::AccessRecord;
using platform::AccessWidth;

// Gives the memory address at which a configuration register shows up. For 0:31:1 register 0xD8
// the offset is 0xF8000 + 0x1000 + 0xD8, which makes 0xC00F90D8. The cast to 32 bits loses nothing
// because the segment is left at 0.
constexpr uint32_t Ecam(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
  return PciExpressBase + static_cast<uint32_t>(PciAddress(bus, device, function, reg));
}

// A stand-in for the LPC bridge at 0:31:0 with a status register at 0x06 and a scratch dword.
constexpr platform::PciRegister LpcRegisters[] = {
    {0x00, AccessWidth::Word, 0x8086, 0x0000, "VID"},
    {0x02, AccessWidth::Word, 0x31E8, 0x0000, "DID"},
    {0x04, AccessWidth::Word, 0x0007, 0x0007, "PCICMD"},
    {0x06, AccessWidth::Word, 0x0210, 0x0000, "PCISTS"},
    {0x80, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "IOD_IOE"},
};
constexpr platform::PciLocation LpcLocation{platform::PciBus(0), platform::PciDeviceNumber(31),
                                            platform::PciFunctionNumber(0)};

// Puts a small register table at 0:31:0 on a simulated machine and installs the chipset around it.
// Tests prepare state, call StartRecording, run one operation and compare the log. The machine
// must stay the first member, since the scope and the chipset are built on it.
class HwAccessTest : public ::testing::Test {
 protected:
  HwAccessTest() {
    machine.Pci().Attach(LpcLocation, lpc);
    platform::ChipsetSettings settings;
    settings.lpc.present = false;  // the test's own function answers at 0:31:0
    chipset = platform::InstallChipset(machine, settings);
  }

  // Only what the operation under test does.
  void StartRecording() { machine.Log().Clear(); }
  const std::vector<AccessRecord>& Log() const { return machine.Log().Entries(); }
  std::vector<AccessRecord> TimerReads() const {
    // Matches dword reads of the timer port, so PAUSE records and accesses to other ports do not
    // count.
    return machine.Log().Matching({AccessKind::Io, AccessDirection::Read, PmTimerPort, AccessWidth::Dword});
  }

  platform::Machine machine;
  platform::ActiveMachineScope scope{machine};
  platform::PciFunction lpc{"lpc", LpcRegisters};
  platform::Chipset chipset;
};

// This builder and the two below leave the time at 0, so their records equal logged ones only
// after WithoutTime has cleared the stamps.
AccessRecord Io(AccessDirection direction, uint16_t port, AccessWidth width, uint32_t value) {
  return AccessRecord{AccessKind::Io, direction, port, width, value, 0};
}
AccessRecord Mem(AccessDirection direction, uint32_t address, AccessWidth width, uint32_t value) {
  return AccessRecord{AccessKind::Memory, direction, address, width, value, 0};
}
AccessRecord Flag(AccessDirection direction, uint32_t value) {
  return AccessRecord{AccessKind::InterruptFlag, direction, 0, AccessWidth::Dword, value, 0};
}
// Time stamps are not what these tests look at.
std::vector<AccessRecord> WithoutTime(std::vector<AccessRecord> records) {
  for (AccessRecord& record : records) record.timeNs = 0;
  return records;
}

// ---- Memory-mapped configuration space ----

TEST_F(HwAccessTest, PciExAddressesTheWindowWithOneAccessOfTheStatedWidth) {
  struct Case {
    uint64_t address;
    uint32_t mmio;
  };
  // The third row is the last byte of segment 0: 0xFF00000 + 0xF8000 + 0x7000 + 0xFFF is 0xFFFFFFF
  // above the base. The fourth shows that the segment number carries on directly after it.
  const Case cases[] = {
      {PciAddress(0, 31, 1, 0xD8), 0xC00F90D8},
      {PciAddress(0, 0, 0, 0), 0xC0000000},
      {PciAddress(0xFF, 31, 7, 0xFFF), 0xCFFFFFFF},
      {PciAddress(0, 2, 0, 0x10, 1), 0xD0010010},  // segment 1: the next 256 MiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    StartRecording();
    (void)PciExRead8(c.address);
    (void)PciExRead16(c.address & ~1ull);
    (void)PciExRead32(c.address & ~3ull);
    PciExWrite8(c.address, 0);
    // The expected read values are taken from the log itself, so this compares addresses, widths,
    // order and count, but not what the reads returned. The two wider reads use the address
    // rounded down to their own size.
    EXPECT_EQ(WithoutTime(Log()), (std::vector<AccessRecord>{
                                      Mem(AccessDirection::Read, c.mmio, AccessWidth::Byte, Log()[0].value),
                                      Mem(AccessDirection::Read, c.mmio & ~1u, AccessWidth::Word, Log()[1].value),
                                      Mem(AccessDirection::Read, c.mmio & ~3u, AccessWidth::Dword, Log()[2].value),
                                      Mem(AccessDirection::Write, c.mmio, AccessWidth::Byte, 0),
                                  }));
  }
}

TEST_F(HwAccessTest, PciExReadModifyWriteReturnsTheValueWritten) {
  // The dword at 0x80 is writable in all 32 bits, so what is read back afterwards is exactly what
  // the operation wrote.
  const uint64_t reg = PciAddress(0, 31, 0, 0x80);
  struct Case {
    const char* name;
    uint32_t before;
    uint32_t (*operation)(uint64_t);
    uint32_t returned;
    uint32_t after;
  };
  // The offsets show that neighbouring bytes survive. Or8 at byte 1 turns 0x11 into 0x91 and the
  // dword into 0x11119111. AndThenOr16 masks first and sets bits second: 0xABCD becomes 0xAB00,
  // then 0xAB12.
  const Case cases[] = {
      {"Write32", 0x11111111, [](uint64_t a) -> uint32_t { return PciExWrite32(a, 0xA5A5A5A5); }, 0xA5A5A5A5, 0xA5A5A5A5},
      {"Write16", 0x11111111, [](uint64_t a) -> uint32_t { return PciExWrite16(a + 2, 0xBEEF); }, 0xBEEF, 0xBEEF1111},
      {"Or8", 0x11111111, [](uint64_t a) -> uint32_t { return PciExOr8(a + 1, 0x80); }, 0x91, 0x11119111},
      {"Or16", 0x00F00000, [](uint64_t a) -> uint32_t { return PciExOr16(a + 2, 0x0F0F); }, 0x0FFF, 0x0FFF0000},
      {"And16", 0x1234FFFF, [](uint64_t a) -> uint32_t { return PciExAnd16(a, 0x0FF0); }, 0x0FF0, 0x12340FF0},
      {"AndThenOr16", 0x0000ABCD, [](uint64_t a) -> uint32_t { return PciExAndThenOr16(a, 0xFF00, 0x0012); }, 0xAB12,
       0x0000AB12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Poke and Peek reach the register without going over the bus, so the limit of two records
    // below applies to the operation alone.
    lpc.Poke(0x80, AccessWidth::Dword, c.before);
    StartRecording();
    EXPECT_EQ(c.operation(reg), c.returned);
    EXPECT_EQ(lpc.Peek(0x80, AccessWidth::Dword), c.after);
    // One write at most, after at most one read.
    EXPECT_EQ(machine.Log().Count({AccessKind::Memory, AccessDirection::Write, {}, {}}), 1u);
    EXPECT_LE(Log().size(), 2u);
  }
}

TEST_F(HwAccessTest, PciFunction20_3Present) {
  EXPECT_EQ(PciFunction20_3Present(), FALSE);
  // The LPC table is reused because the probe looks at one thing, the vendor word at register 0.
  // Here that is 0x8086, while an absent function reads as all ones.
  platform::PciFunction function{"0:20:3", LpcRegisters};
  machine.Pci().Attach(platform::PciLocation(platform::PciBus(0), platform::PciDeviceNumber(20),
                                             platform::PciFunctionNumber(3)),
                       function);
  StartRecording();
  EXPECT_EQ(PciFunction20_3Present(), TRUE);
  EXPECT_EQ(WithoutTime(Log()), std::vector<AccessRecord>{Mem(AccessDirection::Read, Ecam(0, 20, 3, 0), AccessWidth::Word, 0x8086)});
}

// ---- Legacy configuration ports ----

class PciPortTest : public HwAccessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PciPortTest, ReadOf0_31_0Register6MasksInterruptsAndRestores0xCF8) {
  const bool interruptsWereOn = GetParam();
  machine.SetInterruptsEnabled(interruptsWereOn);
  machine.IoWrite(0xCF8, AccessWidth::Dword, 0x80001234);  // someone else's address
  // Taken after the interrupt flag has been set for this case, so it equals the value the
  // operation will see in its first step.
  const uint32_t eflags = machine.Processor().eflags;
  StartRecording();

  EXPECT_EQ(PciPortRead16(PciAddress(0, 31, 0, 0x06)), 0x0210u);

  // The address and data ports are used in two steps, so an interrupt handler using them in
  // between could redirect the access; hence the masking and the restored address. 0x8000F804 is
  // the enable bit, device 31 shifted left by 11, and register 6 rounded down to 4. The lost
  // offset of 2 returns in the data port, 0xCFC + 2.
  std::vector<AccessRecord> expected = {
      Flag(AccessDirection::Read, eflags),
      Flag(AccessDirection::Write, 0),
      Io(AccessDirection::Read, 0xCF8, AccessWidth::Dword, 0x80001234),
      Io(AccessDirection::Write, 0xCF8, AccessWidth::Dword, 0x8000F804),
      Io(AccessDirection::Read, 0xCFE, AccessWidth::Word, 0x0210),
      Io(AccessDirection::Write, 0xCF8, AccessWidth::Dword, 0x80001234),
  };
  // The flag is put back as it was found: with interrupts off beforehand there is no second write,
  // and they stay off.
  if (interruptsWereOn) expected.push_back(Flag(AccessDirection::Write, 1));
  EXPECT_EQ(WithoutTime(Log()), expected);
  EXPECT_EQ(machine.InterruptsEnabled(), interruptsWereOn);
  EXPECT_EQ(machine.LegacyPciPorts().Address(), 0x80001234u);
}

TEST_P(PciPortTest, EveryLegacyOperationReachesTheRegisterEcamSees) {
  machine.SetInterruptsEnabled(GetParam());
  EXPECT_EQ(PciPortWrite32(PciAddress(0, 31, 0, 0x80), 0x3C1F0010), 0x3C1F0010u);
  EXPECT_EQ(PciExRead32(PciAddress(0, 31, 0, 0x80)), 0x3C1F0010u);
  // A word write at 0x82 goes to the upper half of the dword and must leave the lower half alone:
  // 0x3C1F0010 becomes 0x77770010.
  EXPECT_EQ(PciPortWrite16(PciAddress(0, 31, 0, 0x82), 0x7777), 0x7777u);
  EXPECT_EQ(PciExRead32(PciAddress(0, 31, 0, 0x80)), 0x77770010u);
  PciExWrite16(PciAddress(0, 31, 0, 0x80), 0x1234);
  EXPECT_EQ(PciPortRead16(PciAddress(0, 31, 0, 0x80)), 0x1234u);
  EXPECT_EQ(PciPortRead16(PciAddress(0, 31, 0, 0x82)), 0x7777u);
  EXPECT_EQ(PciPortRead32(PciAddress(0, 31, 0, 0x80)), 0x77771234u);
  // Absent function through the ports.
  EXPECT_EQ(PciPortRead32(PciAddress(0, 5, 0, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(machine.InterruptsEnabled(), GetParam());
  // Six operations in this test go through the ports, the read of the absent function included.
  // Each writes the flag once to mask interrupts and, if they were on, once more to enable them
  // again, giving 6 or 12.
  EXPECT_EQ(machine.Log().Count({AccessKind::InterruptFlag, AccessDirection::Write, {}, {}}), GetParam() ? 12u : 6u);
  EXPECT_TRUE(machine.GuestErrors().Empty());
}

INSTANTIATE_TEST_SUITE_P(InterruptFlag, PciPortTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WereEnabled" : "WereDisabled"; });

// ---- Processor information ----

TEST_F(HwAccessTest, PlatformInfoRatios) {
  // The two ratios sit in separate bytes: 0xC3 in bits 15 to 8 and 0xA5 in bits 47 to 40. All
  // other bits are 0, so a wrong shift shows up.
  machine.SetMsr(0xCE, 0x0000A5000000C300ull);
  struct Case {
    bool wantA, wantB;
    size_t msrReads;
  };
  // One MSR read serves both outputs. With both pointers null the MSR is not read at all, and a
  // single null pointer leaves the other result unaffected.
  for (const Case& c : {Case{true, true, 1}, Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.wantA << c.wantB);
    StartRecording();
    uint8_t a = 0x11, b = 0x22;
    PlatformInfoRatios(c.wantA ? &a : nullptr, c.wantB ? &b : nullptr);
    EXPECT_EQ(a, c.wantA ? 0xC3 : 0x11);
    EXPECT_EQ(b, c.wantB ? 0xA5 : 0x22);
    EXPECT_EQ(machine.Log().Count({AccessKind::Msr, AccessDirection::Read, 0xCE, {}}), c.msrReads);
  }
}

// ---- Timing ----

// With 0.358 ticks per read the counter moves by at most one between reads, so the wait's
// exit reading is exactly one tick past its target.
class PmTimerWaitTest : public HwAccessTest {
 protected:
  void SetUp() override { chipset.pmTimer->SetReadStepNs(100); }

  // The chunks of one wait, as (first reading, exit reading). A chunk begins with the reading
  // that fixes its target, followed at once (no PAUSE) by the first comparison.
  struct Chunk {
    uint32_t start, exit;
    size_t reads;
  };
  // Splits the log of a wait into its chunks. Two timer reads with no PAUSE between them open a
  // chunk, and it goes on for as long as PAUSE and read alternate. The next pair of adjacent reads
  // then opens the following chunk.
  std::vector<Chunk> Chunks() const {
    std::vector<Chunk> chunks;
    const auto& log = Log();
    for (size_t i = 0; i + 1 < log.size(); ++i) {
      if (log[i].kind != AccessKind::Io || log[i + 1].kind != AccessKind::Io) continue;
      size_t end = i + 1;
      while (end + 2 < log.size() && log[end + 1].kind == AccessKind::Pause && log[end + 2].kind == AccessKind::Io)
        end += 2;
      // For the log read, read, PAUSE, read, PAUSE, read the last index is 5, and 5 / 2 + 2 gives
      // the four reads.
      chunks.push_back(Chunk{static_cast<uint32_t>(log[i].value), static_cast<uint32_t>(log[end].value), (end - i) / 2 + 2});
      i = end;
    }
    return chunks;
  }
};

TEST_F(PmTimerWaitTest, MicroDelayWaitsTheTruncatedTickCount) {
  struct Case {
    uint32_t microseconds;
    uint32_t ticks;
  };
  // The timer runs at 3.579545 MHz and the fraction is dropped: 10 us is 35.79 ticks and becomes
  // 35, 1000 us is 3579.5 and becomes 3579.
  const Case cases[] = {{0, 0}, {1, 3}, {10, 35}, {100, 357}, {1000, 3579}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.microseconds);
    StartRecording();
    EXPECT_EQ(MicroDelay(c.microseconds), c.microseconds);
    const auto chunks = Chunks();
    ASSERT_EQ(chunks.size(), 1u);
    // The mask keeps the difference right when the 24-bit counter wraps during the wait. The extra
    // tick comes from the wait ending past its target and not on it, which makes up for the
    // truncation.
    EXPECT_EQ((chunks[0].exit - chunks[0].start) & 0xFFFFFF, c.ticks + 1);
    EXPECT_TRUE(machine.Log().Entries().back().kind == AccessKind::Io);
    // Nothing but timer reads and the PAUSEs between them.
    EXPECT_EQ(TimerReads().size() + machine.Log().Count({AccessKind::Pause, {}, {}, {}}), Log().size());
    // Two reads have no PAUSE before them: the one that fixes the target and the first comparison.
    EXPECT_EQ(machine.Log().Count({AccessKind::Pause, {}, {}, {}}), TimerReads().size() - 2);
  }
}

TEST_F(PmTimerWaitTest, MicroDelayZeroEndsAtTheFirstReadingPastTheStart) {
  // One read now takes about 3.6 ticks, so the first comparison is already past the start and the
  // wait ends without a PAUSE.
  chipset.pmTimer->SetReadStepNs(1000);
  StartRecording();
  EXPECT_EQ(MicroDelay(0), 0u);
  EXPECT_EQ(TimerReads().size(), 2u);
  EXPECT_EQ(machine.Log().Count({AccessKind::Pause, {}, {}, {}}), 0u);
}

TEST_F(PmTimerWaitTest, LongWaitsGoInChunksOfAtMost2To22Ticks) {
  // 10 ms per read: 35,795 ticks, still far below half the counter's range.
  chipset.pmTimer->SetReadStepNs(10000000);
  struct Case {
    uint32_t ticks;
    std::vector<uint32_t> chunkTicks;
  };
  // The remainder below 2^22 is waited first, then the full chunks: 0xC00001 is 1 followed by
  // three times 0x400000. An exact multiple still gets its remainder chunk, of 0 ticks, which
  // lasts until the counter moves past its start.
  const Case cases[] = {
      {0x500000, {0x100000, 0x400000}},
      {0x400000, {0x000000, 0x400000}},
      {0x3FFFFF, {0x3FFFFF}},
      {0xC00001, {0x000001, 0x400000, 0x400000, 0x400000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.ticks);
    StartRecording();
    PmTimerWait(c.ticks);
    const auto chunks = Chunks();
    ASSERT_EQ(chunks.size(), c.chunkTicks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
      SCOPED_TRACE(i);
      const uint32_t waited = (chunks[i].exit - chunks[i].start) & 0xFFFFFF;
      EXPECT_GT(waited, c.chunkTicks[i]);
      // A chunk can overshoot by one read step, 35,795 ticks at 10 ms, and by one tick of
      // rounding.
      EXPECT_LE(waited, c.chunkTicks[i] + 35795 + 1);
    }
  }
}

TEST_F(PmTimerWaitTest, WaitAcrossTheCounterWrap) {
  struct Case {
    uint32_t startCount;
    uint32_t microseconds;
  };
  // With 35 ticks, 0xFFFFF0 leads to a target of 0x13 after the wrap. 0xFFFFDC leads to 0xFFFFFF,
  // the last count, so the reading past the target is a small number again. The last case has
  // 0x100000 ticks left before the wrap and needs about 3.58 million.
  for (const Case& c : {Case{0xFFFFF0, 10}, Case{0xFFFFFF, 10}, Case{0xFFFFDC, 10}, Case{0xF00000, 1000000}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.startCount);
    chipset.pmTimer->SetReadStepNs(c.microseconds > 1000 ? 10000 : 100);
    chipset.pmTimer->SetCounter(c.startCount);
    // The one-second case reads the timer about 100,000 times, so its accesses are not recorded.
    // The checks here use the machine's clock and do not need the log.
    machine.Log().SetEnabled(c.microseconds <= 1000);
    StartRecording();
    const uint64_t before = machine.NowNs();
    MicroDelay(c.microseconds);
    const uint64_t elapsed = machine.NowNs() - before;
    // Neither stopped early at the wrap nor carried on for a lap of the counter (4.69 s).
    EXPECT_GE(elapsed, uint64_t{c.microseconds} * 1000);
    // Allows two read steps of overshoot and 300 ns, a little more than one tick of 279 ns.
    EXPECT_LE(elapsed, uint64_t{c.microseconds} * 1000 + 2 * chipset.pmTimer->ReadStepNs() + 300);
    machine.Log().SetEnabled(true);
  }
}

TEST_F(PmTimerWaitTest, SecondsLongDelayEndsOnTime) {
  chipset.pmTimer->SetReadStepNs(20000);
  machine.Log().SetEnabled(false);
  // 2 s needs more than one chunk, 4.7 s is slightly longer than a full lap of the counter, and 10
  // s is longer than two laps.
  for (uint32_t microseconds : {2000000u, 4700000u, 10000000u}) {
    SCOPED_TRACE(microseconds);
    const uint64_t before = machine.NowNs();
    MicroDelay(microseconds);
    const uint64_t elapsed = machine.NowNs() - before;
    EXPECT_GE(elapsed, uint64_t{microseconds} * 1000);
    // A full chunk of 2^22 ticks lasts about 1.17 s, so the division plus one gives the number of
    // chunks: 2, 5 and 9 for these delays. Each may add three read steps of 20 us.
    EXPECT_LE(elapsed, uint64_t{microseconds} * 1000 + 3 * 20000 * (microseconds / 1170000 + 1));
  }
}

// ---- Sideband messages ----

class SidebandTest : public HwAccessTest {
 protected:
  static constexpr uint8_t Port = 0x6E;
  void SetUp() override { chipset.p2sb->AttachTarget(Port, target); }
  platform::SidebandRegisterFile target{"community"};
};

TEST_F(SidebandTest, OpcodesOutsideTheSetAreRejectedBeforeAnyAccess) {
  for (unsigned opcode = 0; opcode <= 0xFF; ++opcode) {
    // The accepted opcodes are 0, 1, 4 to 7 and 0x13. The rest of the 8-bit range must fail with
    // no bus access and both outputs unchanged.
    const bool accepted = opcode <= 1 || (opcode >= 4 && opcode <= 7) || opcode == 0x13;
    if (accepted) continue;
    SCOPED_TRACE(opcode);
    StartRecording();
    uint32_t data = 0x1234;
    uint8_t response = 0x55;
    EXPECT_EQ(SidebandMessage(Port, static_cast<uint8_t>(opcode), 0, FALSE, 0, &data, &response), EFI_INVALID_PARAMETER);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(response, 0x55);
    EXPECT_EQ(data, 0x1234u);
  }
}

TEST_F(SidebandTest, BridgeNotVisible) {
  // A hidden bridge answers its vendor word with 0xFFFF. That one read has to end the call, since
  // the message registers cannot be reached either.
  chipset.p2sb->SetVisibility(platform::PciVisibility::Hidden);
  StartRecording();
  uint32_t data = 0;
  uint8_t response = 0x55;
  EXPECT_EQ(SidebandMessage(Port, SidebandMemoryRead, 0, FALSE, 0, &data, &response), EFI_DEVICE_ERROR);
  EXPECT_EQ(WithoutTime(Log()),
            std::vector<AccessRecord>{Mem(AccessDirection::Read, Ecam(0, 31, 1, 0), AccessWidth::Word, 0xFFFF)});
  EXPECT_EQ(response, 0x55);
}

TEST_F(SidebandTest, OneMessageRegisterByRegister) {
  uint32_t data = 0xCAFEF00D;
  uint8_t response = 0x55;
  StartRecording();
  EXPECT_EQ(SidebandMessage(Port, SidebandGpioLockUnlock, 0x0000123456789ABCull, TRUE, 0x2A, &data, &response), EFI_SUCCESS);
  EXPECT_EQ(response, 0);
  const uint32_t status = Ecam(0, 31, 1, 0xD8);
  // The address is split: its low 16 bits go out with the port as 0x6E009ABC, the bits above them
  // as 0x12345678. The opcode 0x13 fills the upper byte of the status word. Bit 0 is set last, by
  // writing 0x1381, because it starts the message and the other registers must be ready by then.
  // The final read finds it clear, which means the message is done.
  EXPECT_EQ(WithoutTime(Log()), (std::vector<AccessRecord>{
                                    Mem(AccessDirection::Read, Ecam(0, 31, 1, 0), AccessWidth::Word, 0x8086),
                                    Mem(AccessDirection::Read, status, AccessWidth::Word, 0x0000),
                                    Mem(AccessDirection::Write, Ecam(0, 31, 1, 0xD0), AccessWidth::Dword, 0x6E009ABC),
                                    Mem(AccessDirection::Write, Ecam(0, 31, 1, 0xDC), AccessWidth::Dword, 0x12345678),
                                    Mem(AccessDirection::Read, status, AccessWidth::Word, 0x0000),
                                    Mem(AccessDirection::Write, status, AccessWidth::Word, 0x1380),
                                    Mem(AccessDirection::Write, Ecam(0, 31, 1, 0xDA), AccessWidth::Word, 0xF02A),
                                    Mem(AccessDirection::Write, Ecam(0, 31, 1, 0xD4), AccessWidth::Dword, 0xCAFEF00D),
                                    Mem(AccessDirection::Read, status, AccessWidth::Word, 0x1380),
                                    Mem(AccessDirection::Write, status, AccessWidth::Word, 0x1381),
                                    Mem(AccessDirection::Read, status, AccessWidth::Word, 0x1380),
                                }));
  // The endpoint sees the two address parts joined again as one 48-bit value, together with the
  // data.
  EXPECT_EQ(target.Received(), (std::vector<platform::SidebandReceived>{{SidebandGpioLockUnlock, 0x123456789ABCull, 0xCAFEF00D}}));
  EXPECT_EQ(chipset.p2sb->Messages().back().byteEnables, 0xF);
}

TEST_F(SidebandTest, DataGoesOutOnlyWithWritingOpcodesAndComesBackOnlyFromReadingOnes) {
  struct Case {
    uint8_t opcode;
    bool sends;
  };
  const Case cases[] = {
      {SidebandMemoryRead, false},          {SidebandMemoryWrite, true},         {SidebandPciConfigRead, false},
      {SidebandPciConfigWrite, true},       {SidebandPrivateControlRead, false}, {SidebandPrivateControlWrite, true},
      {SidebandGpioLockUnlock, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.opcode});
    // Configuration opcodes use a register space of their own in the target, so both spaces get
    // the same value and one expectation fits the three reading opcodes.
    target.SetRegister(0x40, 0x600DDA7A);
    target.SetPciRegister(0x40, 0x600DDA7A);
    uint32_t data = 0x0BADBEEF;
    uint8_t response = 0x55;
    StartRecording();
    ASSERT_EQ(SidebandMessage(Port, c.opcode, 0x40, FALSE, 0, &data, &response), EFI_SUCCESS);
    EXPECT_EQ(response, 0);
    const auto dataWrites = machine.Log().Matching({AccessKind::Memory, AccessDirection::Write, Ecam(0, 31, 1, 0xD4), {}});
    ASSERT_EQ(dataWrites.size(), 1u);
    // The data register is written for reading opcodes too, but with 0, so the caller's old value
    // does not go out on the sideband.
    EXPECT_EQ(dataWrites[0].value, c.sends ? 0x0BADBEEFu : 0u);
    EXPECT_EQ(chipset.p2sb->Messages().back().data, c.sends ? 0x0BADBEEFu : 0x600DDA7Au);
    EXPECT_EQ(target.Received().back().data, c.sends ? 0x0BADBEEFu : 0u);
    // After a write the caller's variable is unchanged; after a read it holds the register's
    // value.
    EXPECT_EQ(data, c.sends ? 0x0BADBEEFu : 0x600DDA7Au);
  }
}

TEST_F(SidebandTest, ResponseStatusDecidesTheResult) {
  struct Case {
    std::optional<platform::SidebandResponse> answer;  // none: no endpoint at the port
    EFI_STATUS status;
    uint8_t response;
  };
  const Case cases[] = {
      {platform::SidebandResponse::Successful, EFI_SUCCESS, 0},
      {platform::SidebandResponse::Unsuccessful, EFI_DEVICE_ERROR, 1},
      {platform::SidebandResponse::PoweredDown, EFI_NO_RESPONSE, 2},
      {platform::SidebandResponse::Mixed, EFI_DEVICE_ERROR, 3},
      {std::nullopt, EFI_NO_RESPONSE, 2},
  };
  for (const Case& c : cases) {
    for (uint8_t opcode : {SidebandPrivateControlRead, SidebandPrivateControlWrite}) {
      SCOPED_TRACE(testing::Message() << "response " << int{c.response} << " opcode " << int{opcode});
      target.SetResponse(c.answer.value_or(platform::SidebandResponse::Successful));
      target.SetRegister(0x10, 0x11223344);
      // Port 0x42 has no endpoint attached. The bridge then reports the same status as for a
      // powered-down target, which is why both rows expect response 2.
      const uint8_t port = c.answer ? Port : 0x42;
      uint32_t data = 0x99999999;
      uint8_t response = 0x55;
      EXPECT_EQ(SidebandMessage(port, opcode, 0x10, FALSE, 0, &data, &response), c.status);
      EXPECT_EQ(response, c.response);
      // Only a successful read stores data; a failed one leaves the caller's value.
      const bool stores = c.response == 0 && opcode == SidebandPrivateControlRead;
      EXPECT_EQ(data, stores ? 0x11223344u : 0x99999999u);
      // The register takes the caller's value for a write that succeeded. After a refused write,
      // or any read, it keeps 0x11223344.
      EXPECT_EQ(target.Register(0x10), c.response == 0 && opcode == SidebandPrivateControlWrite ? 0x99999999u : 0x11223344u);
    }
  }
}

TEST_F(SidebandTest, BusyTargetIsWaitedFor) {
  // The target stays busy for 1000 polls, far below SidebandPollLimit, so the call must wait it
  // out and not report a failure.
  target.SetBusyPolls(1000);
  target.SetRegister(0x8, 0x5A5A);
  uint32_t data = 0;
  uint8_t response = 0x55;
  StartRecording();
  EXPECT_EQ(SidebandMessage(Port, SidebandMemoryRead, 0x8, FALSE, 0, &data, &response), EFI_SUCCESS);
  EXPECT_EQ(data, 0x5A5Au);
  // The idle check, the read-modify-write and the OR read it once each; then 1000 busy polls and
  // the one that sees it idle.
  EXPECT_EQ(machine.Log().Count({AccessKind::Memory, AccessDirection::Read, Ecam(0, 31, 1, 0xD8), {}}), 3u + 1001u);
}

// Spinning through the real bound (0x0FFFFFFF reads) takes about ten seconds on the simulated
// bus, so the wait is checked with small bounds and the bound itself as a constant.
TEST_F(SidebandTest, IdleWaitGivesUpAfterItsBound) {
  EXPECT_EQ(SidebandPollLimit, 0x0FFFFFFFu);
  // Bit 0 is the busy bit. Set by hand with no message under way, it has nothing to clear it.
  chipset.p2sb->Function().Poke(0xD8, AccessWidth::Word, 0x0001);  // engine hung before any message
  uint16_t status = 0x7777;
  StartRecording();
  EXPECT_EQ(SidebandWaitIdle(500, &status), FALSE);
  EXPECT_EQ(status, 0x7777);
  // The bound is the exact number of status reads. When it runs out the caller's status word is
  // left as it was, so its value means nothing after FALSE.
  EXPECT_EQ(Log().size(), 500u);

  // A word with bit 0 clear counts as idle even when other bits are set, and it is handed back
  // whole so that the caller can examine those bits.
  chipset.p2sb->Function().Poke(0xD8, AccessWidth::Word, 0x0004);
  EXPECT_EQ(SidebandWaitIdle(1, &status), TRUE);
  EXPECT_EQ(status, 0x0004);
  // With a bound of 0 the result is FALSE although the engine is idle, so callers need a bound of
  // at least 1.
  EXPECT_EQ(SidebandWaitIdle(0, &status), FALSE);
}

TEST_F(SidebandTest, WaitOnAMessageThatNeverCompletesGivesUp) {
  target.SetBusyPolls(UINT32_MAX);
  uint16_t status = 0;
  // The message is started by hand, port first and busy bit second, to test the wait with a small
  // bound. SidebandMessage would spin up to the full limit here.
  machine.MemWrite(Ecam(0, 31, 1, 0xD0), AccessWidth::Dword, uint32_t{Port} << 24);
  machine.MemWrite(Ecam(0, 31, 1, 0xD8), AccessWidth::Word, 0x0001);
  EXPECT_EQ(SidebandWaitIdle(10000, &status), FALSE);
  // The target would need UINT32_MAX polls to finish, so after 10,000 the message is still pending
  // and has not been delivered.
  EXPECT_TRUE(target.Received().empty());
}

}  // namespace
