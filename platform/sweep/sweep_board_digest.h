// A digest of the board a sweep boots, kept in a resume file's header so that results of another
// board are never taken for this one's.
#pragma once

#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// SHA-256, as hex, over the board's variables, PCDs, MSRs, CPUID leaves, register presets,
// left-out stand-ins, boot mode and memory, the other modules' answers and policy presets, and
// the flash as the board fills it (its volumes, with the module's own image and every file a
// scenario put there, the microcode updates and the PCI interrupt data), and over madeFrom: what
// the caller made the board from beyond that data (the device settings come from the scenario
// and the program's defaults, so a caller names them by the scenario's text, its changes and the
// program's build).
//
// The unchanged boot's report would stand for all of it at once, but it is not the same from one
// process to the next: it holds the module's code addresses, which move with the program's load
// address.
std::string SweepBoardDigest(const BoardDescription& board, std::string_view madeFrom);

}  // namespace platform
