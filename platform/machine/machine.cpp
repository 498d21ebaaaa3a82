/*
 * Carries out the guest's processor operations on the simulated buses, MSRs, CPUID leaves and
 * registers, and logs them with the virtual time. Reads fetch the value first, because the record
 * holds it; writes are logged before they take effect, so their record comes ahead of anything a
 * device does in response. SetCpuid and SetInterruptsEnabled change the same state without a
 * record. A thread-local pointer, set and restored by ActiveMachineScope, names the machine that
 * Active returns.
 */
#include "platform/machine/machine.h"

namespace platform {

namespace {
// Each thread has its own pointer, starting at null, so a scope opened on one thread binds nothing
// on another.
thread_local Machine* activeMachine = nullptr;
}  // namespace

Machine::Machine() = default;
Machine::~Machine() {
  // Devices may hold references into the buses; they go first, and nothing may still see this
  // machine as active once it is gone.
  devices_.clear();
  if (activeMachine == this) activeMachine = nullptr;
}

Machine* Machine::Active() { return activeMachine; }

void Machine::Record(AccessKind kind, AccessDirection direction, uint64_t address, AccessWidth width, uint64_t value) {
  // Stamps the time of this call. An operation that may move the clock before it has its value
  // takes the start time itself and logs directly, as IoRead and MemRead do.
  log_.Record(AccessRecord{kind, direction, address, width, value, clock_.NowNs()});
}

uint32_t Machine::IoRead(uint16_t port, AccessWidth width) {
  // The time stamp is the moment the cycle starts: a PM timer read advances the clock while it
  // answers, and its record shows the time at which the counter was sampled.
  const uint64_t start = clock_.NowNs();
  const uint32_t value = io_.Read(port, width);
  log_.Record(AccessRecord{AccessKind::Io, AccessDirection::Read, port, width, value, start});
  return value;
}

void Machine::IoWrite(uint16_t port, AccessWidth width, uint32_t value) {
  Record(AccessKind::Io, AccessDirection::Write, port, width, value);
  io_.Write(port, width, value);
}

uint32_t Machine::MemRead(uint32_t address, AccessWidth width) {
  const uint64_t start = clock_.NowNs();
  const uint32_t value = memory_.Read(address, width);
  log_.Record(AccessRecord{AccessKind::Memory, AccessDirection::Read, address, width, value, start});
  return value;
}

void Machine::MemWrite(uint32_t address, AccessWidth width, uint32_t value) {
  Record(AccessKind::Memory, AccessDirection::Write, address, width, value);
  memory_.Write(address, width, value);
}

uint64_t Machine::ReadMsr(uint32_t index) {
  const uint64_t value = msrs_.Read(index);
  Record(AccessKind::Msr, AccessDirection::Read, index, AccessWidth::Qword, value);
  return value;
}

void Machine::WriteMsr(uint32_t index, uint64_t value) {
  Record(AccessKind::Msr, AccessDirection::Write, index, AccessWidth::Qword, value);
  msrs_.Write(index, value);
}

CpuidRegisters Machine::Cpuid(uint32_t leaf) {
  const CpuidRegisters result = cpuid_.Execute(leaf);
  // A record has room for one value, so only EAX is logged; the other three registers reach the
  // caller alone.
  Record(AccessKind::Cpuid, AccessDirection::Read, leaf, AccessWidth::Dword, result.eax);
  return result;
}

uint32_t Machine::ReadControlRegister(ControlRegister which) {
  const uint32_t value = processor_.Register(which);
  Record(AccessKind::ControlRegister, AccessDirection::Read, static_cast<uint64_t>(which), AccessWidth::Dword, value);
  return value;
}

void Machine::WriteControlRegister(ControlRegister which, uint32_t value) {
  Record(AccessKind::ControlRegister, AccessDirection::Write, static_cast<uint64_t>(which), AccessWidth::Dword, value);
  processor_.Register(which) = value;
  // Counted on every CR3 write, even of the same value, since reloading CR3 with its own content
  // is the usual way to flush the TLB.
  if (which == ControlRegister::Cr3) ++processor_.tlbFlushes;
}

uint32_t Machine::ReadEflags() {
  Record(AccessKind::InterruptFlag, AccessDirection::Read, 0, AccessWidth::Dword, processor_.eflags);
  return processor_.eflags;
}

void Machine::DisableInterrupts() {
  Record(AccessKind::InterruptFlag, AccessDirection::Write, 0, AccessWidth::Dword, 0);
  // Clears the one bit and leaves the other flags alone. There is no nesting count, so a single
  // EnableInterrupts undoes any number of disables.
  processor_.eflags &= ~ProcessorState::InterruptFlag;
}

void Machine::EnableInterrupts() {
  Record(AccessKind::InterruptFlag, AccessDirection::Write, 0, AccessWidth::Dword, 1);
  processor_.eflags |= ProcessorState::InterruptFlag;
}

void Machine::Pause() {
  Record(AccessKind::Pause, AccessDirection::Write, 0, AccessWidth::Byte, 0);
  ++processor_.pauses;
}

void Machine::WriteBackInvalidateCaches() {
  Record(AccessKind::Cache, AccessDirection::Write, 0, AccessWidth::Dword, 0);
  ++processor_.cacheFlushes;
}

void Machine::SetCpuid(uint32_t leaf, uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx) {
  cpuid_.Set(leaf, CpuidRegisters{eax, ebx, ecx, edx});
}

void Machine::SetInterruptsEnabled(bool enabled) {
  if (enabled)
    processor_.eflags |= ProcessorState::InterruptFlag;
  else
    processor_.eflags &= ~ProcessorState::InterruptFlag;
}

// The old pointer is saved before it is replaced: with machine A bound, a scope for B makes B
// active and its end brings A back. Scopes must therefore end in reverse order on the thread that
// opened them, and the saved machine must still exist at that point.
ActiveMachineScope::ActiveMachineScope(Machine& machine) : previous_(activeMachine) { activeMachine = &machine; }

ActiveMachineScope::~ActiveMachineScope() { activeMachine = previous_; }

}  // namespace platform
