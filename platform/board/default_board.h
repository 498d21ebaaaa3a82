// The board that `peisim boot` runs when no scenario is given, embedded in the program.
#pragma once

#include "platform/board/board_description.h"

namespace platform {

// A full-configuration boot of the default board: every catalogue variable at its read size with
// the defaults of default_variable_values.h, the PCD tokens of pcd_tokens.h, the processor of
// default_processor.h; nothing absent, no device register preset, the policy gate succeeding.
[[nodiscard]] BoardDescription DefaultBoard();


}  // namespace platform
