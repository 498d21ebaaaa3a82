// How a board file is stored, in the --set notation:
//   file-lzma:NAME=WORDS   the file's sections stored compressed, as the decoded stream of one
//                          LZMA GUID-defined section. NAME: logo (LogoBmpFile), graphics-data (the
//                          board's graphics data file), or the GUID of any file with sections, in
//                          whichever volume holds it first. WORDS, separated by commas: the header
//                          form, normal (EFI_GUID_DEFINED_SECTION, the default) or large
//                          (EFI_GUID_DEFINED_SECTION2), and at most one damage: corrupt (the
//                          stream's first byte is not zero), truncated (the stream ends halfway),
//                          unknown-size (the stated size is all ones), other-guid (the section is
//                          under the PI CRC32 section GUID, which no handler on the board opens)
//   file-lzma:NAME=none    the file's sections stored as they are
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Makes the change, or throws InputError saying why it is refused (an unknown name or word, a file
// that is not there or has no sections); a refused change leaves the board as it was. target is
// the text between "file-lzma:" and '='.
void ApplyFileLzma(BoardDescription& board, std::string_view target, std::string_view value);

}  // namespace platform
