// The graphics files of the module's volume in the --set notation:
//   logo=PATH            the BMP file at PATH becomes the boot logo (LogoBmpFile), in place of the
//                        board's own; its bytes are taken as they are, so a broken image can be booted
//   logo=none            the volume holds no logo
//   graphics-data=PATH   the file at PATH becomes the graphics data file, under the name that
//                        setting 278 gives the default board
//   graphics-data=none   the volume holds no graphics data file
// Each is one FREEFORM file with one raw section; a file that replaces one the board stores
// compressed (file-lzma:) is stored compressed the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// The most a file may hold: what one section's 24-bit size leaves after its header.
inline constexpr uint32_t MaxGraphicsFileBytes = 0xFFFFFF - 4;

// Each returns why the change cannot be made (a file that cannot be read names it and the cause);
// the board is then unchanged.
[[nodiscard]] std::optional<std::string> ApplyLogoFile(BoardDescription& board, std::string_view value);
[[nodiscard]] std::optional<std::string> ApplyGraphicsDataFile(BoardDescription& board, std::string_view value);

}  // namespace platform
