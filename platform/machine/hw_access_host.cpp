// Host backend of the module's processor operations: every instruction the target backend would
// execute becomes a call on the simulated machine bound to the calling thread. Running module code
// with no machine bound is a bug in the host program (a test or tool forgot its
// ActiveMachineScope), so it stops the process with a message rather than inventing hardware.
#include <cstdio>
#include <cstdlib>

#include "module/core/hw_access.h"
#include "platform/machine/machine.h"

namespace {

// Returns the machine bound to this thread, or prints the operation's name and aborts, so callers
// use the reference without a null check. The binding is looked up on each call, so a nested scope
// takes effect from the next operation on.
platform::Machine& Bound(const char* operation) {
  platform::Machine* machine = platform::Machine::Active();
  if (machine == nullptr) {
    std::fprintf(stderr,
                 "hw_access: %s called with no simulated machine bound to this thread "
                 "(create a platform::ActiveMachineScope first)\n",
                 operation);
    std::abort();
  }
  return *machine;
}

using platform::AccessWidth;
using platform::ControlRegister;

}  // namespace

// The machine returns port reads in 32 bits and the cast narrows them to the width asked for. A
// port that nothing decodes gives 0xFF here, 0xFFFF for a word and 0xFFFFFFFF for a dword.
uint8_t PortIn8(uint16_t port) { return static_cast<uint8_t>(Bound("PortIn8").IoRead(port, AccessWidth::Byte)); }
uint16_t PortIn16(uint16_t port) { return static_cast<uint16_t>(Bound("PortIn16").IoRead(port, AccessWidth::Word)); }
uint32_t PortIn32(uint16_t port) { return Bound("PortIn32").IoRead(port, AccessWidth::Dword); }
// The value is widened with zeros, so the width argument alone tells the bus how many bytes the
// cycle carries.
void PortOut8(uint16_t port, uint8_t value) { Bound("PortOut8").IoWrite(port, AccessWidth::Byte, value); }
void PortOut16(uint16_t port, uint16_t value) { Bound("PortOut16").IoWrite(port, AccessWidth::Word, value); }
void PortOut32(uint16_t port, uint32_t value) { Bound("PortOut32").IoWrite(port, AccessWidth::Dword, value); }

// The address is looked up in the simulated memory map and never used as a host pointer; one that
// no region decodes becomes a guest error.
uint8_t MemRead8(uint32_t address) { return static_cast<uint8_t>(Bound("MemRead8").MemRead(address, AccessWidth::Byte)); }
uint16_t MemRead16(uint32_t address) {
  return static_cast<uint16_t>(Bound("MemRead16").MemRead(address, AccessWidth::Word));
}
uint32_t MemRead32(uint32_t address) { return Bound("MemRead32").MemRead(address, AccessWidth::Dword); }
void MemWrite8(uint32_t address, uint8_t value) { Bound("MemWrite8").MemWrite(address, AccessWidth::Byte, value); }
void MemWrite16(uint32_t address, uint16_t value) { Bound("MemWrite16").MemWrite(address, AccessWidth::Word, value); }
void MemWrite32(uint32_t address, uint32_t value) { Bound("MemWrite32").MemWrite(address, AccessWidth::Dword, value); }

uint64_t ReadMsr(uint32_t index) { return Bound("ReadMsr").ReadMsr(index); }
void WriteMsr(uint32_t index, uint64_t value) { Bound("WriteMsr").WriteMsr(index, value); }

void Cpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx) {
  // The leaf is executed and logged once, whichever outputs the caller wants; a null pointer just
  // skips that register.
  const platform::CpuidRegisters result = Bound("Cpuid").Cpuid(leaf);
  if (eax != nullptr) *eax = result.eax;
  if (ebx != nullptr) *ebx = result.ebx;
  if (ecx != nullptr) *ecx = result.ecx;
  if (edx != nullptr) *edx = result.edx;
}

// Leaves no record in the access log, unlike the operations around it: the machine only returns
// its stored base.
uint32_t ReadIdtBase() { return Bound("ReadIdtBase").ReadIdtBase(); }

// Reading changes no flag, so a value taken before DisableInterrupts tells the caller whether
// interrupts were on and need enabling again.
uint32_t ReadEflags() { return Bound("ReadEflags").ReadEflags(); }
void DisableInterrupts() { Bound("DisableInterrupts").DisableInterrupts(); }
void EnableInterrupts() { Bound("EnableInterrupts").EnableInterrupts(); }

uint32_t ReadCr0() { return Bound("ReadCr0").ReadControlRegister(ControlRegister::Cr0); }
void WriteCr0(uint32_t value) { Bound("WriteCr0").WriteControlRegister(ControlRegister::Cr0, value); }
uint32_t ReadCr3() { return Bound("ReadCr3").ReadControlRegister(ControlRegister::Cr3); }
// Counts as a TLB flush in the machine even when the value is unchanged; the CR0 and CR4 writes do
// not.
void WriteCr3(uint32_t value) { Bound("WriteCr3").WriteControlRegister(ControlRegister::Cr3, value); }
uint32_t ReadCr4() { return Bound("ReadCr4").ReadControlRegister(ControlRegister::Cr4); }
void WriteCr4(uint32_t value) { Bound("WriteCr4").WriteControlRegister(ControlRegister::Cr4, value); }

// The pause is recorded and counted but does not advance the virtual clock, so a loop waiting for
// time to pass needs something else in it that does.
void CpuPause() { Bound("CpuPause").Pause(); }
void WriteBackInvalidateCaches() { Bound("WriteBackInvalidateCaches").WriteBackInvalidateCaches(); }
