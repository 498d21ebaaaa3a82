// Power-of-two arithmetic of MTRR blocks: one variable MTRR describes a naturally aligned
// power-of-two span, so every split the calculation makes follows these rules.
#pragma once

#include <bit>
#include <cstdint>

// The largest block that may start at the address: its lowest set bit. Address 0 is aligned to
// everything, so it gets the largest block one MTRR describes here.
constexpr uint64_t BiggestAlignment(uint64_t address, uint64_t topAlignment) {
  return address == 0 ? topAlignment : address & (~address + 1);
}

// 0 for 0.
constexpr uint64_t LargestPowerOfTwoNotAbove(uint64_t value) { return std::bit_floor(value); }

constexpr bool IsPowerOfTwo(uint64_t value) { return std::has_single_bit(value); }
