// The processor registers of image code stopped at a trap: what the emulation of the trapped
// instruction reads and changes, taken from and given back to the signal's context.
#pragma once

#include <cstdint>

namespace platform {

struct TrapRegisters {
  uint32_t eax = 0, ecx = 0, edx = 0, ebx = 0, esp = 0, ebp = 0, esi = 0, edi = 0;
  uint32_t eip = 0;
  uint32_t eflags = 0;
};

// The arithmetic flags an emulated instruction sets: CF, PF, AF, ZF, SF, OF.
inline constexpr uint32_t ArithmeticFlags = 0x8D5;
inline constexpr uint32_t DirectionFlag = 1u << 10;

}  // namespace platform
