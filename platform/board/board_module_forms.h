// The --set forms of the board modules the board policy asks, besides the board-list and
// board-setting PPIs:
//   board-item:N=V | none      the byte BoardItemPpi writes for item N (none: it writes nothing)
//   board-item-status:N=V      the status it answers item N with
//   flash-region:N=BASE+SIZE | none   flash region N as FlashRegionPpi reports it (none: not found)
//   flash-region-status:N=V    the status of a query of region N (an error delivers nothing)
//   recovery-range:K=WORD0:WORD1      entry K (0 to 4) of RecoveryFixupHob's range table
#pragma once

#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Each makes the change or throws InputError saying why not; a refused change leaves the board as it
// was. target is the text between the form's prefix and '='.
void ApplyBoardItem(BoardDescription& board, std::string_view target, std::string_view value);
void ApplyBoardItemStatus(BoardDescription& board, std::string_view target, std::string_view value);
void ApplyFlashRegion(BoardDescription& board, std::string_view target, std::string_view value);
void ApplyFlashRegionStatus(BoardDescription& board, std::string_view target, std::string_view value);
void ApplyRecoveryRange(BoardDescription& board, std::string_view target, std::string_view value);

}  // namespace platform
