// The board's own tables of functions that report its subsystem IDs, in the order the registers are
// written. The PCH table names 0:22.3 twice; the second write repeats the first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/board_policy/board_subsystem_id.h"
#include "module/pi/subsystem_id_table.h"

struct SsidFunction {
  uint8_t Device;
  uint8_t Function;
};

inline constexpr SsidFunction SaSsidFunctions[] = {
    {0, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {5, 0}, {4, 0}, {7, 0}, {8, 0},
};

inline constexpr SsidFunction PchSsidFunctions[] = {
    {31, 0}, {18, 0}, {20, 0}, {20, 1}, {21, 0}, {21, 1}, {21, 2}, {21, 3}, {22, 0}, {22, 1},
    {22, 4}, {22, 2}, {22, 3}, {23, 0}, {22, 3}, {25, 1}, {25, 0}, {28, 0}, {28, 1}, {28, 2},
    {28, 3}, {28, 4}, {28, 5}, {28, 6}, {28, 7}, {29, 0}, {29, 1}, {29, 2}, {29, 3}, {29, 4},
    {29, 5}, {29, 6}, {29, 7}, {27, 0}, {27, 1}, {27, 2}, {27, 3}, {30, 0}, {30, 1}, {30, 2},
    {30, 3}, {26, 0}, {20, 5}, {20, 3}, {31, 1}, {31, 2}, {31, 3}, {31, 4}, {31, 5}, {31, 6},
};

namespace subsystem_id_tables_detail {

template <size_t N>
constexpr std::array<SsidEntry, N + 1> BoardTable(const SsidFunction (&functions)[N]) {
  std::array<SsidEntry, N + 1> table{};
  for (size_t i = 0; i < N; ++i)
    table[i] = {(uint32_t{functions[i].Device} << 16) | (uint32_t{functions[i].Function} << 8), 0,
                BoardPciSubsystemValue, 0};
  table[N] = {0xFFFFFFFF, 0xFFFFFFFF, 0, 0};
  return table;
}

}  // namespace subsystem_id_tables_detail

// Bus 0 throughout; each ends with its terminator.
inline constexpr auto SaSsidTable = subsystem_id_tables_detail::BoardTable(SaSsidFunctions);
inline constexpr auto PchSsidTable = subsystem_id_tables_detail::BoardTable(PchSsidFunctions);
static_assert(SaSsidTable.size() == 9 + 1);
static_assert(PchSsidTable.size() == 50 + 1);
