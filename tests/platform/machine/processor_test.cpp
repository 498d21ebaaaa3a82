// MSRs, CPUID, control registers, the interrupt flag and the cache effects, as the guest sees them
// through the host backend of the hardware layer.
#include <gtest/gtest.h>

#include "module/core/hw_access.h"
#include "platform/text/access_text.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Calls the guest-side processor functions and compares their results with the state, access log
// and guest errors of the Machine they act on. The functions take no machine argument:
// ActiveMachineScope binds one, and a call made with none bound stops the process. Tests on this
// fixture get a bound machine, while the plain tests at the end start unbound to check nesting and
// that stop.
class MachineProcessorTest : public ::testing::Test {
 protected:
  Machine machine;
  // Declared after machine, so it binds a constructed object and unbinds before that object is
  // destroyed.
  ActiveMachineScope scope{machine};
};

TEST_F(MachineProcessorTest, MsrsReadWhatTheBoardOrTheGuestWrote) {
  machine.SetMsr(0xCE, 0x0000120000000C00ull);
  EXPECT_EQ(ReadMsr(0xCE), 0x0000120000000C00ull);
  WriteMsr(0x2FF, 0xC06);
  EXPECT_EQ(ReadMsr(0x2FF), 0xC06u);
  EXPECT_EQ(machine.Msr(0x2FF), 0xC06u);
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // Empty braces in a filter leave that field open.
  EXPECT_EQ(machine.Log().Count({AccessKind::Msr, AccessDirection::Write, 0x2FF, {}}), 1u);
  // Two reads, one per ReadMsr call: SetMsr and Msr are host-side and add nothing to the log.
  const auto reads = machine.Log().Matching({AccessKind::Msr, AccessDirection::Read, {}, {}});
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].value, 0x0000120000000C00ull);
}

TEST_F(MachineProcessorTest, MsrNobodySetReadsZeroAndIsAGuestError) {
  EXPECT_EQ(ReadMsr(0x1AD), 0u);
  EXPECT_EQ(machine.GuestErrors().CountContaining("rdmsr 0x1AD"), 1u);
  EXPECT_EQ(machine.Msr(0x1AD), std::nullopt);  // reading does not create it
}

TEST_F(MachineProcessorTest, CpuidLeavesAndOmittedOutputs) {
  machine.SetCpuid(1, 0x000706A1, 0x00100800, 0x4FF8EBBF, 0xBFEBFBFF);
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
  Cpuid(1, &eax, &ebx, &ecx, &edx);
  EXPECT_EQ(CpuidRegisters({eax, ebx, ecx, edx}), CpuidRegisters({0x000706A1, 0x00100800, 0x4FF8EBBF, 0xBFEBFBFF}));
  // A value the leaf does not hold, so the check shows EDX was written although the other outputs
  // are null.
  edx = 7;
  Cpuid(1, nullptr, nullptr, nullptr, &edx);
  EXPECT_EQ(edx, 0xBFEBFBFFu);
  // Starts from nonzero values to show that a leaf nobody set overwrites all four outputs with
  // zero.
  eax = ebx = ecx = edx = 7;
  Cpuid(0x80000008, &eax, &ebx, &ecx, &edx);
  EXPECT_EQ(CpuidRegisters({eax, ebx, ecx, edx}), CpuidRegisters{});
  EXPECT_EQ(machine.Log().Count({AccessKind::Cpuid, {}, {}, {}}), 3u);
}

TEST_F(MachineProcessorTest, ControlRegistersAndTheirEffects) {
  EXPECT_EQ(ReadCr0(), ProcessorState::ResetCr0);
  WriteCr0(ReadCr0() | 0x40000000);
  WriteCr4(0x80);
  // Writing back the same CR3 value still counts as a TLB flush, and the CR0 and CR4 writes above
  // add none.
  WriteCr3(ReadCr3());
  WriteBackInvalidateCaches();
  CpuPause();
  EXPECT_EQ(ReadCr0(), ProcessorState::ResetCr0 | 0x40000000);
  EXPECT_EQ(ReadCr4(), 0x80u);
  EXPECT_EQ(machine.Processor().tlbFlushes, 1u);
  EXPECT_EQ(machine.Processor().cacheFlushes, 1u);
  EXPECT_EQ(machine.Processor().pauses, 1u);

  // Read CR0 twice, write CR0, write CR4, read CR3, write CR3, WBINVD, PAUSE.
  const auto& log = machine.Log().Entries();
  // At least eight, since the ReadCr0 and ReadCr4 checks above append records of their own.
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[2], (AccessRecord{AccessKind::ControlRegister, AccessDirection::Write, 0, AccessWidth::Dword,
                                  ProcessorState::ResetCr0 | 0x40000000, 0}));
  EXPECT_EQ(log[5], (AccessRecord{AccessKind::ControlRegister, AccessDirection::Write, 3, AccessWidth::Dword, 0, 0}));
  EXPECT_EQ(log[6].kind, AccessKind::Cache);
  EXPECT_EQ(log[7].kind, AccessKind::Pause);
}

TEST_F(MachineProcessorTest, InterruptFlag) {
  EXPECT_EQ(ReadEflags() & EflagsInterruptEnable, 0u);
  EnableInterrupts();
  EXPECT_NE(ReadEflags() & EflagsInterruptEnable, 0u);
  EXPECT_TRUE(machine.InterruptsEnabled());
  DisableInterrupts();
  EXPECT_FALSE(machine.InterruptsEnabled());
  // The whole register is back at its reset value, so the pair changed no other flag.
  EXPECT_EQ(ReadEflags(), ProcessorState::ResetEflags);
}

TEST_F(MachineProcessorTest, IdtBaseAndTimeAreHostSettings) {
  machine.SetIdtBase(0xFEF00400);
  EXPECT_EQ(ReadIdtBase(), 0xFEF00400u);
  machine.AdvanceNs(1500);
  PortOut8(0x80, 1);
  EXPECT_EQ(machine.NowNs(), 1500u);
  // The port write is stamped with the current time and does not advance it.
  EXPECT_EQ(machine.Log().Entries().back().timeNs, 1500u);
}

TEST(ActiveMachineScopeTest, ScopesNestAndRestore) {
  Machine outer, inner;
  // A plain TEST, because the fixture would already have bound a machine here.
  EXPECT_EQ(Machine::Active(), nullptr);
  {
    ActiveMachineScope outerScope(outer);
    {
      ActiveMachineScope innerScope(inner);
      EXPECT_EQ(Machine::Active(), &inner);
    }
    EXPECT_EQ(Machine::Active(), &outer);
  }
  EXPECT_EQ(Machine::Active(), nullptr);
}

TEST(HostBackendDeathTest, NoMachineBoundStopsTheHost) {
  // This style runs the test binary again for the child instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(PortIn8(0x80), "PortIn8 called with no simulated machine");
}

}  // namespace
}  // namespace platform
