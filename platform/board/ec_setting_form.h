// The board's embedded controller and HashedTableHob in the --set notation:
//   ec-command:CMD=HEX       the EC knows command CMD and answers it with these bytes (pairs of
//                            hex digits in the order the EC sends them)
//   ec-command:CMD=none      the EC knows CMD and answers nothing
//   ec-command:CMD=unknown   the EC does not know CMD
//   ec-fault=stale-output:V  a byte V already waits in the EC's output buffer at reset
//   ec-fault=input-never-drains | no-answer | none   (none clears every fault)
//   ec-calls=OP,OP,...       what the silicon code asks through the EC service routine, in
//                            order: cmd:V (a command byte), data:V (a data byte), read (one
//                            answer byte); ec-calls=none asks nothing
//   hashed-table:OFF=HEX     bytes of the HOB's data from OFF on (the data grows to hold them;
//                            the table's length word is the data's first four bytes)
//   hashed-table-size=N      the HOB's data size in bytes (cut or extended with zeros)
#pragma once

#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// The most data one GUID HOB carries after its header within the 16-bit HOB length.
inline constexpr uint32_t MaxHashedTableData = 0xFFF8 - 24;
// A bound on the bytes one EC command answers with, so that a scenario cannot give an endless reply.
inline constexpr size_t MaxEcAnswerBytes = 256;
// A bound on the silicon code's EC calls, so that a scenario cannot ask for an endless session.
inline constexpr size_t MaxEcCalls = 256;

// Each makes the change after its prefix ("ec-command:", "ec-fault=", "ec-calls=",
// "hashed-table:", "hashed-table-size="); throws InputError saying why it cannot be made (the board
// is then unchanged).
void ApplyEcCommand(BoardDescription& board, std::string_view change);
void ApplyEcFault(BoardDescription& board, std::string_view value);
void ApplyEcCalls(BoardDescription& board, std::string_view value);
void ApplyHashedTableBytes(BoardDescription& board, std::string_view change);
void ApplyHashedTableSize(BoardDescription& board, std::string_view value);

}  // namespace platform
