// The --set forms of the board's microcode and of the modules around it:
//   microcode:N.FIELD=V        update N (0-based; N one past the last adds an update) of the
//                              microcode volume. FIELD: signature, flags, revision, date (BCD
//                              0xMMDDYYYY), data-size (0 for the first format, else a multiple of 4),
//                              checksum=right|wrong, extended=none|SIG/FLAGS,SIG/FLAGS... (a table
//                              with those entries; "empty" for a table without entries),
//                              extended-count=N|auto (the count the table claims)
//   microcode:N=none           update N and those after it removed
//   microcode-volume=present|absent   the microcode volume in flash, or erased flash there
//   microcode-provider=none|ADDR|update:N   MicrocodeProviderPpi offers that flash address or the
//                              address of update N; none: the board has no provider
//   microcode-provider-status=V   the status it answers with (an error offers nothing)
//   policy-byte-hob=HEX|none   the data of PolicyByteHob (none: a HOB without data bytes)
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Each makes the change or throws InputError saying why not; a refused change leaves the board as it
// was. target is the text between the form's prefix and '='.
void ApplyMicrocodeUpdate(BoardDescription& board, std::string_view target, std::string_view value);
void ApplyMicrocodeVolume(BoardDescription& board, std::string_view value);
void ApplyMicrocodeProvider(BoardDescription& board, std::string_view value);
void ApplyMicrocodeProviderStatus(BoardDescription& board, std::string_view value);
void ApplyPolicyByteHob(BoardDescription& board, std::string_view value);

// Most updates and extended entries a board may list: far more than a microcode volume holds.
inline constexpr size_t MaxMicrocodeUpdates = 64;
inline constexpr size_t MaxExtendedSignatures = 64;

}  // namespace platform
