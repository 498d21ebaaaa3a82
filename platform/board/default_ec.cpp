#include "platform/board/default_ec.h"

namespace platform {

std::vector<uint8_t> DefaultHashedTable() {
  std::vector<uint8_t> data(DefaultHashedTableDataSize);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(7 * i + 0x35);
  for (unsigned i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(DefaultHashedTableLength >> (8 * i));
  return data;
}

void StoreDefaultEc(BoardDescription& board) {
  board.chipset.ec.commands = {{0x80, {0x00}}, {0x90, {0x1A, 0x05}}};
  board.hashedTable = DefaultHashedTable();
  // The silicon code reads the EC's two-byte answer to 0x90 (its firmware revision here).
  using Kind = BoardDescription::EcCall::Kind;
  board.ecCalls = {{Kind::Command, 0x90}, {Kind::Read, 0}, {Kind::Read, 0}};
}

}  // namespace platform
