// The default board's embedded controller and the table whose digest the EC service block carries.
//   EC commands: 0x80 (read a byte of EC RAM: the EC answers one byte, here 0x00 for its idle
//   fan state) and 0x90 (firmware revision: major 0x1A, minor 0x05). No fault.
//   HashedTableHob: 0x300 data bytes, a table of L = 0x200 bytes at the start (its length word
//   included), the bytes after the length word a fixed pattern (byte i = 7 i + 0x35, low 8 bits),
//   so the word at 0x84 and the value at 0x2F0 come from the same pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/board/board_description.h"

namespace platform {

inline constexpr uint32_t DefaultHashedTableDataSize = 0x300;
inline constexpr uint32_t DefaultHashedTableLength = 0x200;

std::vector<uint8_t> DefaultHashedTable();
void StoreDefaultEc(BoardDescription& board);

}  // namespace platform
