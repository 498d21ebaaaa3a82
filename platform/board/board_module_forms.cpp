#include "platform/board/board_module_forms.h"

#include <fmt/format.h>

#include <utility>

#include "platform/board/form_number.h"
#include "platform/board/input_error.h"

namespace platform {

namespace {

// Two 32-bit numbers joined by a separator.
std::pair<uint32_t, uint32_t> Pair(std::string_view text, char separator, std::string_view form,
                                   std::string_view firstName, std::string_view secondName) {
  const auto at = text.find(separator);
  if (at == std::string_view::npos) throw InputError(fmt::format("'{}' is not {}", text, form));
  const auto first = static_cast<uint32_t>(FormNumber(text.substr(0, at), firstName, UINT32_MAX));
  return {first, static_cast<uint32_t>(FormNumber(text.substr(at + 1), secondName, UINT32_MAX))};
}

uint32_t Number32(std::string_view text, std::string_view what) {
  return static_cast<uint32_t>(FormNumber(text, what, UINT32_MAX));
}

}  // namespace

void ApplyBoardItem(BoardDescription& board, std::string_view target, std::string_view value) {
  const uint32_t item = Number32(target, "item number");
  if (value == "none") {
    board.boardItems[item].byte.reset();
    return;
  }
  board.boardItems[item].byte = static_cast<uint8_t>(FormNumber(value, "result byte", 0xFF, "(or none)"));
}

void ApplyBoardItemStatus(BoardDescription& board, std::string_view target, std::string_view value) {
  const uint32_t item = Number32(target, "item number");
  board.boardItems[item].status = FormStatus(value, "status");
}

void ApplyFlashRegion(BoardDescription& board, std::string_view target, std::string_view value) {
  const uint32_t region = Number32(target, "region number");
  if (value == "none") {
    board.flashRegions.erase(region);
    return;
  }
  const auto [base, size] = Pair(value, '+', "BASE+SIZE (or none)", "base", "size");
  BoardDescription::FlashRegion& entry = board.flashRegions[region];
  entry.base = base;
  entry.size = size;
}

void ApplyFlashRegionStatus(BoardDescription& board, std::string_view target, std::string_view value) {
  const uint32_t region = Number32(target, "region number");
  board.flashRegions[region].status = FormStatus(value, "status");
}

void ApplyRecoveryRange(BoardDescription& board, std::string_view target, std::string_view value) {
  const uint64_t entry =
      FormNumber(target, "range entry", board.recoveryRanges.size() - 1, "(the table has entries 0 to 4)");
  const auto [control, limit] = Pair(value, ':', "WORD0:WORD1", "word 0", "word 1");
  board.recoveryRanges[entry] = {control, limit};
}

}  // namespace platform
