/*
 * Writes the board's per-port bytes into the block, one every four bytes: the table at 0x2C with
 * its eight ports ends at 0x48, and the bytes between are left alone.
 */
#include "module/board_policy/port_byte_tables.h"

#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"

namespace {

constexpr uint8_t PortByteLimit = 0x10;
constexpr uint8_t PortByteNone = 0xFF;

}  // namespace

void SetPortByteTables(PolicyTable* table) {
  uint8_t* const block = BoardBlock(table, PchPinPortBlockId);
  for (const PortByteTable& ports : BoardPortByteTables) {
    for (UINTN k = 0; k < ports.Count; ++k) {
      const uint8_t value = ports.Values[k];
      if (value < PortByteLimit || value == PortByteNone) WriteBlockByte(block, ports.First + PortByteStride * k, value);
    }
  }
}
