// The board's fixed per-port bytes of PchPinPortBlock: 0xFF leaves a port without one, 1 gives it
// the first. The block takes values below 0x10 or 0xFF; a table with any other value does not build.
#pragma once

#include "module/board_policy/board_blocks.h"

struct PortByteTable {
  uint16_t First;  // offset of port 0's byte; port k's is at First + 4·k
  uint8_t Count;
  uint8_t Values[8];
};

inline constexpr PortByteTable BoardPortByteTables[] = {
    {0x2C, 8, {0xFF, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x6C, 6, {0xFF, 0xFF, 1, 1, 0xFF, 0xFF}},
};

inline constexpr uint16_t PortByteStride = 4;

constexpr bool PortByteTaken(uint8_t value) { return value < 0x10 || value == 0xFF; }

constexpr UINTN PortByteCount() {
  UINTN count = 0;
  for (const PortByteTable& ports : BoardPortByteTables) count += ports.Count;
  return count;
}

constexpr bool PortBytesTaken() {
  for (const PortByteTable& ports : BoardPortByteTables) {
    if (ports.Count > sizeof(ports.Values)) return false;
    for (UINTN k = 0; k < ports.Count; ++k)
      if (!PortByteTaken(ports.Values[k])) return false;
  }
  return true;
}
static_assert(PortBytesTaken());

// One row per port byte, table by table and port by port.
constexpr std::array<BoardFieldRow, PortByteCount()> MakePortByteRows() {
  std::array<BoardFieldRow, PortByteCount()> rows{};
  UINTN n = 0;
  for (const PortByteTable& ports : BoardPortByteTables)
    for (UINTN k = 0; k < ports.Count; ++k)
      rows[n++] = SetByte(PchPinPortBlockId, static_cast<uint16_t>(ports.First + PortByteStride * k), ports.Values[k]);
  return rows;
}

inline constexpr auto BoardPortByteRows = MakePortByteRows();
static_assert(BoardFieldRowsFit(BoardPortByteRows));
