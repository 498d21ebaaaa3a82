// Target backend of the processor operations: one instruction each. Only this file touches ports,
// MSRs, control registers or fixed physical addresses directly; the host build leaves it out and
// forwards the same operations to the simulated machine instead.
#include "module/core/hw_access.h"

namespace {

// SIDT stores a 16-bit limit and then the 32-bit base with no gap, 6 bytes in all. Unpacked, base
// would move from offset 2 to offset 4 and read back the wrong bytes.
struct [[gnu::packed]] DescriptorTableRegister {
  uint16_t limit;
  uint32_t base;
};
static_assert(sizeof(DescriptorTableRegister) == 6);

// Flat 32-bit addressing: the physical address is the linear address.
template <typename T>
volatile T* At(uint32_t address) {
  // Volatile makes each call a real access of T's width, so repeated reads of a device register
  // are neither merged nor dropped.
  return reinterpret_cast<volatile T*>(static_cast<uintptr_t>(address));
}

}  // namespace

uint8_t PortIn8(uint16_t port) {
  uint8_t value;
  // "Nd" lets a constant port up to 255 go into the instruction itself; other ports travel in DX.
  asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
  return value;
}
uint16_t PortIn16(uint16_t port) {
  uint16_t value;
  asm volatile("inw %w1, %w0" : "=a"(value) : "Nd"(port));
  return value;
}
uint32_t PortIn32(uint16_t port) {
  uint32_t value;
  asm volatile("inl %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}
void PortOut8(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }
void PortOut16(uint16_t port, uint16_t value) { asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port)); }
void PortOut32(uint16_t port, uint32_t value) { asm volatile("outl %0, %w1" : : "a"(value), "Nd"(port)); }

uint8_t MemRead8(uint32_t address) { return *At<uint8_t>(address); }
uint16_t MemRead16(uint32_t address) { return *At<uint16_t>(address); }
uint32_t MemRead32(uint32_t address) { return *At<uint32_t>(address); }
void MemWrite8(uint32_t address, uint8_t value) { *At<uint8_t>(address) = value; }
void MemWrite16(uint32_t address, uint16_t value) { *At<uint16_t>(address) = value; }
void MemWrite32(uint32_t address, uint32_t value) { *At<uint32_t>(address) = value; }

uint64_t ReadMsr(uint32_t index) {
  uint64_t value;
  // "A" names the EDX:EAX pair only in 32-bit code, so this constraint ties the function to IA-32.
  asm volatile("rdmsr" : "=A"(value) : "c"(index));
  return value;
}
void WriteMsr(uint32_t index, uint64_t value) { asm volatile("wrmsr" : : "c"(index), "A"(value) : "memory"); }

void Cpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx) {
  uint32_t a, b, c, d;
  // The leaf also goes into ECX as the subleaf: leaf 4 asks for subleaf 4, not 0. CPUID overwrites
  // all four registers, so all are outputs even when the caller passes null.
  asm volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(leaf), "c"(leaf));
  if (eax != nullptr) *eax = a;
  if (ebx != nullptr) *ebx = b;
  if (ecx != nullptr) *ecx = c;
  if (edx != nullptr) *edx = d;
}

uint32_t ReadIdtBase() {
  DescriptorTableRegister idtr;
  asm volatile("sidt %0" : "=m"(idtr));
  return idtr.base;
}

uint32_t ReadEflags() {
  uint32_t eflags;
  // EFLAGS can only be read by way of the stack; the push and pop balance.
  asm volatile("pushfl\n\tpopl %0" : "=r"(eflags) : : "memory");
  return eflags;
}
// The memory clobber keeps the compiler from moving memory accesses out of the interrupt-free
// stretch.
void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
// Enables unconditionally; restoring an earlier state means testing EflagsInterruptEnable in a
// ReadEflags value taken before the disable.
void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

uint32_t ReadCr0() {
  uint32_t value;
  asm volatile("movl %%cr0, %0" : "=r"(value));
  return value;
}
void WriteCr0(uint32_t value) { asm volatile("movl %0, %%cr0" : : "r"(value) : "memory"); }
uint32_t ReadCr3() {
  uint32_t value;
  asm volatile("movl %%cr3, %0" : "=r"(value));
  return value;
}
// Reloading CR3, even with the same value, also flushes the non-global TLB entries.
void WriteCr3(uint32_t value) { asm volatile("movl %0, %%cr3" : : "r"(value) : "memory"); }
uint32_t ReadCr4() {
  uint32_t value;
  asm volatile("movl %%cr4, %0" : "=r"(value));
  return value;
}
void WriteCr4(uint32_t value) { asm volatile("movl %0, %%cr4" : : "r"(value) : "memory"); }

void CpuPause() { asm volatile("pause"); }
// Modified lines are written to memory before the caches are emptied, so no data is lost.
void WriteBackInvalidateCaches() { asm volatile("wbinvd" : : : "memory"); }
