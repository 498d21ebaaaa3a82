// Architectural state of the boot processor that the module can see or change: CR0, CR3, CR4,
// EFLAGS (of which only the interrupt flag is acted on), the IDT base, and counters for the
// effects that have no state of their own (TLB flush by a CR3 write, WBINVD, PAUSE).
//
// Reset values are those of a PEI phase entered from cache-as-RAM: protected mode, caching on
// (CR0 = PE | MP | ET | NE), paging off, interrupts masked (EFLAGS = reserved bit 1 only).
#pragma once

#include <cstdint>

namespace platform {

enum class ControlRegister : uint8_t { Cr0 = 0, Cr3 = 3, Cr4 = 4 };

struct ProcessorState {
  static constexpr uint32_t ResetCr0 = 0x00000033;
  static constexpr uint32_t ResetEflags = 0x00000002;
  static constexpr uint32_t InterruptFlag = 1u << 9;

  uint32_t cr0 = ResetCr0;
  uint32_t cr3 = 0;
  uint32_t cr4 = 0;
  uint32_t eflags = ResetEflags;
  uint32_t idtBase = 0;

  uint64_t tlbFlushes = 0;
  uint64_t cacheFlushes = 0;
  uint64_t pauses = 0;

  uint32_t& Register(ControlRegister which) {
    return which == ControlRegister::Cr0 ? cr0 : which == ControlRegister::Cr3 ? cr3 : cr4;
  }
  uint32_t Register(ControlRegister which) const {
    return which == ControlRegister::Cr0 ? cr0 : which == ControlRegister::Cr3 ? cr3 : cr4;
  }
  bool InterruptsEnabled() const { return (eflags & InterruptFlag) != 0; }
};

}  // namespace platform
