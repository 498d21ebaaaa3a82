// Each kind of trapped instruction, run natively from a small hand-assembled code buffer under an
// image's traps, reaches the simulated machine as the host build's backend would: the access log
// holds the one access the instruction makes, and the registers hold what it gave. An instruction
// the emulation does not carry out stops the module cleanly: the call is abandoned, the reason
// names the instruction and its offset, and the process goes on.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "platform/image/fast_trap_paths.h"
#include "platform/image/image_traps.h"
#include "platform/image/trap_sites.h"
#include "platform/machine/machine.h"
#include "platform/machine/ram_region.h"

namespace {

struct Registers {
  uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, esi = 0, edi = 0;
};

}  // namespace

// Loads the registers, calls the buffer, stores the registers back: host code around the buffer.
extern "C" void TrapTestRun(void* code, Registers* registers);
asm(R"(
  .text
  .globl TrapTestRun
  .type TrapTestRun, @function
TrapTestRun:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 12(%ebp), %eax
  pushl %eax
  movl 4(%eax), %ecx
  movl 8(%eax), %edx
  movl 12(%eax), %ebx
  movl 16(%eax), %esi
  movl 20(%eax), %edi
  movl 0(%eax), %eax
  call *8(%ebp)
  xchgl %eax, (%esp)
  movl %ecx, 4(%eax)
  movl %edx, 8(%eax)
  movl %ebx, 12(%eax)
  movl %esi, 16(%eax)
  movl %edi, 20(%eax)
  popl %ecx
  movl %ecx, 0(%eax)
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
  .size TrapTestRun, .-TrapTestRun
)");

namespace {

using platform::AccessDirection;
using platform::AccessKind;
using platform::AccessRecord;
using platform::AccessWidth;

constexpr uint32_t DeviceBase = 0xFED40000;  // a window above the process, as every device window of an image boot

// One page of code: the instructions under test, then RET.
class CodeBuffer {
 public:
  explicit CodeBuffer(std::vector<uint8_t> code) {
    memory_ = static_cast<uint8_t*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    code.push_back(0xC3);
    std::memcpy(memory_, code.data(), code.size());
    size_ = code.size();
  }
  ~CodeBuffer() { munmap(memory_, 4096); }
  std::span<uint8_t> Bytes() { return {memory_, size_}; }
  uint8_t* data() { return memory_; }

 private:
  uint8_t* memory_;
  size_t size_;
};

class TrapEmulation : public testing::Test {
 protected:
  TrapEmulation() : active_(machine_) {
    machine_.Emplace<platform::RamRegion>(machine_, "test window", DeviceBase, 0x1000);
    machine_.Log().SetEnabled(false);
    machine_.Memory().Write(DeviceBase, AccessWidth::Dword, 0x80402010);
    machine_.Log().SetEnabled(true);
  }

  // Runs the buffer once under its traps; the reason the module stopped, if it did.
  std::optional<std::string> Run(CodeBuffer& code, Registers& registers, const std::vector<platform::TrapSite>& sites = {},
                                 platform::FastTrapPaths* fastPaths = nullptr, platform::TrapCounts* counts = nullptr) {
    platform::PatchTrapSites(sites, code.Bytes());
    platform::ImageTraps traps(code.Bytes(), {code.Bytes()}, sites, fastPaths);
    struct Call {
      CodeBuffer* code;
      Registers* registers;
    } call{&code, &registers};
    traps.Call([](void* context) {
      auto* c = static_cast<Call*>(context);
      TrapTestRun(c->code->data(), c->registers);
    }, &call);
    if (counts != nullptr) *counts = traps.Counts();
    return traps.Stop();
  }

  std::vector<AccessRecord> Log() const {
    std::vector<AccessRecord> entries = machine_.Log().Entries();
    for (AccessRecord& entry : entries) entry.timeNs = 0;
    return entries;
  }

  platform::Machine machine_;
  platform::ActiveMachineScope active_;
};

struct PortCase {
  const char* name;
  std::vector<uint8_t> code;
  AccessDirection direction;
  AccessWidth width;
  uint32_t value;  // written, or the register after a read (the floating bus)
};

TEST_F(TrapEmulation, PortInstructionsOfEachWidthReachTheMachine) {
  const PortCase cases[] = {
      {"inb (%dx)", {0xEC}, AccessDirection::Read, AccessWidth::Byte, 0x123456FF},
      {"inw (%dx)", {0x66, 0xED}, AccessDirection::Read, AccessWidth::Word, 0x1234FFFF},
      {"inl (%dx)", {0xED}, AccessDirection::Read, AccessWidth::Dword, 0xFFFFFFFF},
      {"inb $0x70", {0xE4, 0x70}, AccessDirection::Read, AccessWidth::Byte, 0x123456FF},
      {"outb (%dx)", {0xEE}, AccessDirection::Write, AccessWidth::Byte, 0x78},
      {"outw (%dx)", {0x66, 0xEF}, AccessDirection::Write, AccessWidth::Word, 0x5678},
      {"outl (%dx)", {0xEF}, AccessDirection::Write, AccessWidth::Dword, 0x12345678},
      {"outb $0x70", {0xE6, 0x70}, AccessDirection::Write, AccessWidth::Byte, 0x78},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine_.Log().Clear();
    CodeBuffer code(c.code);
    Registers registers;
    registers.eax = 0x12345678;
    registers.edx = 0x70;
    ASSERT_EQ(Run(code, registers), std::nullopt);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], (AccessRecord{AccessKind::Io, c.direction, 0x70, c.width,
                                       c.direction == AccessDirection::Write ? c.value : c.value & (c.width == AccessWidth::Byte ? 0xFF : c.width == AccessWidth::Word ? 0xFFFF : 0xFFFFFFFF), 0}));
    if (c.direction == AccessDirection::Read) {
      EXPECT_EQ(registers.eax, c.value);
    }
  }
}

TEST_F(TrapEmulation, MsrsAndControlRegistersAreTheMachines) {
  machine_.SetMsr(0x1B, 0x11223344FEE00900);
  CodeBuffer read({0x0F, 0x32});  // rdmsr
  Registers registers;
  registers.ecx = 0x1B;
  ASSERT_EQ(Run(read, registers), std::nullopt);
  EXPECT_EQ(registers.eax, 0xFEE00900u);
  EXPECT_EQ(registers.edx, 0x11223344u);

  CodeBuffer write({0x0F, 0x30});  // wrmsr
  registers = {};
  registers.ecx = 0x2FF, registers.eax = 0xC06, registers.edx = 0x1;
  ASSERT_EQ(Run(write, registers), std::nullopt);
  EXPECT_EQ(machine_.Msr(0x2FF), 0x100000C06u);

  // mov %eax,%cr4; mov %cr4,%ebx; mov %cr0,%esi; mov %eax,%cr3
  CodeBuffer control({0x0F, 0x22, 0xE0, 0x0F, 0x20, 0xE3, 0x0F, 0x20, 0xC6, 0x0F, 0x22, 0xD8});
  registers = {};
  registers.eax = 0x00000620;
  machine_.Log().Clear();
  ASSERT_EQ(Run(control, registers), std::nullopt);
  EXPECT_EQ(registers.ebx, 0x620u);
  EXPECT_EQ(registers.esi, machine_.ReadControlRegister(platform::ControlRegister::Cr0) & 0xFFFFFFFF);
  const std::vector<AccessRecord> log = Log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], (AccessRecord{AccessKind::ControlRegister, AccessDirection::Write, 4, AccessWidth::Dword, 0x620, 0}));
  EXPECT_EQ(log[1].direction, AccessDirection::Read);
  EXPECT_EQ(log[1].address, 4u);
  EXPECT_EQ(log[3], (AccessRecord{AccessKind::ControlRegister, AccessDirection::Write, 3, AccessWidth::Dword, 0x620, 0}));
}

TEST_F(TrapEmulation, PatchedCpuidAnswersWithTheBoardsLeaf) {
  machine_.SetCpuid(0x80000008, 0x3027, 0xA, 0xB, 0xC);
  CodeBuffer code({0x0F, 0xA2, 0x9C, 0x5F});  // cpuid; pushfd; pop %edi
  std::vector<platform::TrapSite> sites = {{0, 2, platform::TrapSiteKind::Cpuid, "cpuid", {0x0F, 0xA2}},
                                           {2, 1, platform::TrapSiteKind::Pushfd, "pushfl", {0x9C}}};
  Registers registers;
  registers.eax = 0x80000008;
  machine_.DisableInterrupts();
  ASSERT_EQ(Run(code, registers, sites), std::nullopt);
  EXPECT_EQ(code.Bytes()[0], platform::Ud2[0]);
  EXPECT_EQ(code.Bytes()[2], platform::Int3);
  EXPECT_EQ(registers.eax, 0x3027u);
  EXPECT_EQ(registers.ebx, 0xAu);
  EXPECT_EQ(registers.ecx, 0xBu);
  EXPECT_EQ(registers.edx, 0xCu);
  // The interrupt flag the machine has, not this process's.
  EXPECT_EQ(registers.edi & 0x200, 0u);
}

struct MemoryCase {
  const char* name;
  std::vector<uint8_t> code;  // addressing DeviceBase through %eax
  std::vector<AccessRecord> log;
  uint32_t ebx;  // after
};

TEST_F(TrapEmulation, DeviceWindowAccessesOfEachWidthAndReadModifyWrite) {
  const auto read = [](AccessWidth width, uint32_t value) {
    return AccessRecord{AccessKind::Memory, AccessDirection::Read, DeviceBase, width, value, 0};
  };
  const auto write = [](AccessWidth width, uint32_t value) {
    return AccessRecord{AccessKind::Memory, AccessDirection::Write, DeviceBase, width, value, 0};
  };
  const MemoryCase cases[] = {
      {"movb (%eax),%bl", {0x8A, 0x18}, {read(AccessWidth::Byte, 0x10)}, 0xAAAAAA10},
      {"movw (%eax),%bx", {0x66, 0x8B, 0x18}, {read(AccessWidth::Word, 0x2010)}, 0xAAAA2010},
      {"movl (%eax),%ebx", {0x8B, 0x18}, {read(AccessWidth::Dword, 0x80402010)}, 0x80402010},
      {"movzbl (%eax),%ebx", {0x0F, 0xB6, 0x18}, {read(AccessWidth::Byte, 0x10)}, 0x10},
      {"movswl 2(%eax),%ebx", {0x0F, 0xBF, 0x58, 0x02}, {AccessRecord{AccessKind::Memory, AccessDirection::Read, DeviceBase + 2, AccessWidth::Word, 0x8040, 0}}, 0xFFFF8040},
      {"movb %bl,(%eax)", {0x88, 0x18}, {write(AccessWidth::Byte, 0xAA)}, 0xAAAAAAAA},
      {"movw %bx,(%eax)", {0x66, 0x89, 0x18}, {write(AccessWidth::Word, 0xAAAA)}, 0xAAAAAAAA},
      {"movl %ebx,(%eax)", {0x89, 0x18}, {write(AccessWidth::Dword, 0xAAAAAAAA)}, 0xAAAAAAAA},
      {"movl $0x5,(%eax)", {0xC7, 0x00, 0x05, 0x00, 0x00, 0x00}, {write(AccessWidth::Dword, 5)}, 0xAAAAAAAA},
      {"orl $0x100,(%eax)", {0x81, 0x08, 0x00, 0x01, 0x00, 0x00}, {read(AccessWidth::Dword, 0x80402010), write(AccessWidth::Dword, 0x80402110)}, 0xAAAAAAAA},
      {"andw $0x7f,(%eax)", {0x66, 0x83, 0x20, 0x7F}, {read(AccessWidth::Word, 0x2010), write(AccessWidth::Word, 0x0010)}, 0xAAAAAAAA},
      {"cmpb $0x10,(%eax) then sete %bl", {0x80, 0x38, 0x10, 0x0F, 0x94, 0xC3}, {read(AccessWidth::Byte, 0x10)}, 0xAAAAAA01},
      {"addl (%eax),%ebx", {0x03, 0x18}, {read(AccessWidth::Dword, 0x80402010)}, 0xAAAAAAAAu + 0x80402010u},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine_.Log().SetEnabled(false);
    machine_.Memory().Write(DeviceBase, AccessWidth::Dword, 0x80402010);
    machine_.Log().SetEnabled(true);
    machine_.Log().Clear();
    CodeBuffer code(c.code);
    Registers registers;
    registers.eax = DeviceBase;
    registers.ebx = 0xAAAAAAAA;
    ASSERT_EQ(Run(code, registers), std::nullopt);
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(registers.ebx, c.ebx);
  }
}

TEST_F(TrapEmulation, AnInstructionItDoesNotCarryOutStopsTheModuleCleanly) {
  // mov $1,%ebx; invd; mov $2,%ebx: the second move never runs.
  CodeBuffer code({0xBB, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x08, 0xBB, 0x02, 0x00, 0x00, 0x00});
  const std::vector<uint8_t> before(code.Bytes().begin(), code.Bytes().end());
  Registers registers;
  const std::optional<std::string> stop = Run(code, registers);
  ASSERT_TRUE(stop.has_value());
  EXPECT_NE(stop->find("invd at image offset 0x5"), std::string::npos) << *stop;
  EXPECT_EQ(registers.ebx, 0u) << "the registers were not stored: the call did not come back";
  // Once the traps are gone the code is as it was, for the next boot.
  EXPECT_EQ(std::vector<uint8_t>(code.Bytes().begin(), code.Bytes().end()), before);

  CodeBuffer wild({0x8B, 0x03});  // movl (%ebx),%eax at 0: no device window, no memory
  registers = {};
  const std::optional<std::string> wildStop = Run(wild, registers);
  ASSERT_TRUE(wildStop.has_value());
  EXPECT_NE(wildStop->find("0x00000000, which is neither a device window nor memory"), std::string::npos) << *wildStop;
}

// After its first trap an instruction runs by its direct path: the second run makes no signal, and
// the machine sees the same access.
TEST_F(TrapEmulation, AnInstructionThatTrappedOnceRunsByItsDirectPathAfterwards) {
  // movl $DeviceBase,%eax; movl (%eax),%ebx; ret: one run of eight bytes from its start.
  CodeBuffer code({0xB8, 0x00, 0x00, 0xD4, 0xFE, 0x8B, 0x18});
  platform::CodeMap map;
  map.marks.assign(code.Bytes().size(), platform::CodeMap::Executable);
  for (const uint32_t start : {0u, 5u, 7u}) map.marks[start] |= platform::CodeMap::InstructionStart;
  map.marks[0] |= platform::CodeMap::BranchTarget;
  platform::FastTrapPaths paths(code.Bytes(), map);
  std::vector<AccessRecord> expected;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Registers registers;
    platform::TrapCounts counts;
    ASSERT_EQ(Run(code, registers, {}, &paths, &counts), std::nullopt);
    EXPECT_EQ(registers.ebx, 0x80402010u);
    EXPECT_EQ(counts.faults, run == 0 ? 1u : 0u);
    EXPECT_EQ(counts.direct, run == 0 ? 0u : 1u);
    expected.push_back({AccessKind::Memory, AccessDirection::Read, DeviceBase, AccessWidth::Dword, 0x80402010, 0});
    EXPECT_EQ(Log(), expected);
  }
  EXPECT_EQ(code.Bytes()[0], 0xE9) << "the run starts with the jump to its stub";
}

// A window below 3 GiB is a device window too when the machine decodes it and the process has
// nothing there.
TEST_F(TrapEmulation, AWindowTheMachineMapsBelowThreeGibIsADeviceWindow) {
  constexpr uint32_t LowWindow = 0xA0000000;
  void* hole = mmap(reinterpret_cast<void*>(uintptr_t{LowWindow}), 0x1000, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (hole == MAP_FAILED) GTEST_SKIP() << "0xA0000000 is taken in this process";
  machine_.Emplace<platform::RamRegion>(machine_, "low window", LowWindow, 0x1000);
  CodeBuffer code({0x89, 0x18});  // movl %ebx,(%eax)
  Registers registers;
  registers.eax = LowWindow, registers.ebx = 0x1234;
  machine_.Log().Clear();
  EXPECT_EQ(Run(code, registers), std::nullopt);
  EXPECT_EQ(Log(), (std::vector<AccessRecord>{{AccessKind::Memory, AccessDirection::Write, LowWindow, AccessWidth::Dword, 0x1234, 0}}));
  munmap(hole, 0x1000);
}

}  // namespace
