// The module stack: what runs there, what stays there, and how deep it went.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

uintptr_t StackPointer() {
  uintptr_t esp;
  asm volatile("movl %%esp, %0" : "=r"(esp));
  return esp;
}

// Touches size bytes of its own frame so that the high-water mark has something to find.
__attribute__((noinline)) uint32_t UseStack(uint32_t size) {
  volatile uint8_t buffer[16384];
  for (uint32_t i = 0; i < size && i < sizeof(buffer); ++i) buffer[i] = static_cast<uint8_t>(i);
  return buffer[0];
}

struct EntryArguments {
  EFI_PEI_FILE_HANDLE file = nullptr;
  PeiServicesPtr services = nullptr;
  uintptr_t esp = 0;
};
EntryArguments seenByEntry;

EFI_STATUS EFIAPI RecordingEntry(EFI_PEI_FILE_HANDLE file, PeiServicesPtr services) {
  seenByEntry = {file, services, StackPointer()};
  return EFI_UNSUPPORTED;
}

class PeiStackTest : public ::testing::Test {
 protected:
  PeiStackTest() : core(machine, Settings()) {}
  static PeiCoreSettings Settings() {
    PeiCoreSettings settings;
    settings.stackSize = 0x8000;
    return settings;
  }
  bool OnStack(uintptr_t esp) const {
    const uintptr_t top = reinterpret_cast<uintptr_t>(core.ServicesLocation());
    return esp < top && esp >= top - core.StackSize();
  }

  Machine machine;
  PeiCore core;
};

TEST_F(PeiStackTest, RunsOnTheModuleStackWithItsMachineActive) {
  EXPECT_FALSE(OnStack(StackPointer()));
  Machine* active = nullptr;
  const uintptr_t esp = core.CallOnModuleStack([&] {
    active = Machine::Active();
    return StackPointer();
  });
  EXPECT_TRUE(OnStack(esp));
  EXPECT_EQ(active, &machine);
  EXPECT_EQ(Machine::Active(), nullptr);
  EXPECT_FALSE(core.OnModuleStack());
}

TEST_F(PeiStackTest, NestedCallStaysOnTheStackBelowItsCaller) {
  uintptr_t outer = 0, inner = 0;
  core.CallOnModuleStack([&] {
    outer = StackPointer();
    core.CallOnModuleStack([&] { inner = StackPointer(); });
  });
  EXPECT_TRUE(OnStack(inner));
  EXPECT_LT(inner, outer);
}

TEST_F(PeiStackTest, HighWaterMarkFollowsTheDeepestUse) {
  const uint32_t idle = core.StackHighWaterBytes();
  EXPECT_EQ(idle, 0u);
  core.CallOnModuleStack([] { return UseStack(1000); });
  const uint32_t shallow = core.StackHighWaterBytes();
  core.CallOnModuleStack([] { return UseStack(12000); });
  const uint32_t deep = core.StackHighWaterBytes();
  EXPECT_GE(shallow, 1000u);
  EXPECT_GE(deep, 12000u);
  EXPECT_LT(deep, core.StackSize());
  // A shallower call later does not lower the mark; a refill does.
  core.CallOnModuleStack([] { return UseStack(10); });
  EXPECT_EQ(core.StackHighWaterBytes(), deep);
  core.RefillStack();
  EXPECT_EQ(core.StackHighWaterBytes(), 0u);
}

TEST_F(PeiStackTest, EntryPointGetsServicesLocationOnTheStack) {
  int file = 0;
  EXPECT_EQ(core.CallEntryPoint(RecordingEntry, &file), EFI_UNSUPPORTED);
  EXPECT_EQ(seenByEntry.file, &file);
  EXPECT_EQ(seenByEntry.services, core.ServicesLocation());
  EXPECT_TRUE(OnStack(seenByEntry.esp));
  ASSERT_TRUE(core.Records().entryStatus.has_value());
  EXPECT_EQ(*core.Records().entryStatus, EFI_UNSUPPORTED);
}

TEST_F(PeiStackTest, ExceptionUnwindsBackAcrossTheSwitch) {
  // Host code on the module stack (a stand-in's member) may throw; the unwind data of the switch
  // has to lead back to the host stack.
  EXPECT_THROW(core.CallOnModuleStack([]() -> int { throw std::runtime_error("from the module stack"); }),
               std::runtime_error);
  EXPECT_EQ(core.CallOnModuleStack([] { return 7; }), 7);
}

}  // namespace
}  // namespace platform
