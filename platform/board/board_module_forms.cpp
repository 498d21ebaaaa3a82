/*
 * Turns the text of a board-module option into an edit of the board's item, flash-region or
 * recovery-range answers. Each function parses its target and then its value into local 64-bit
 * numbers, and touches the board only once both have passed, which is what keeps a refused change
 * from leaving a trace. The value and the status of an item or region are set by separate
 * functions on the same map entry, so either can come first and neither resets the other.
 */
#include "platform/board/board_module_forms.h"

#include <fmt/format.h>

#include "platform/text/number_text.h"

namespace platform {

namespace {

// A number no larger than max, or the reason it is not one.
std::string Parse(std::string_view text, std::string_view what, uint64_t max, uint64_t& value) {
  const ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) return fmt::format("{} '{}' {}", what, text, parsed.problem);
  // The caller's bound makes its later narrowing cast lossless; value is written only after both
  // checks, so a failure leaves it untouched.
  if (parsed.value > max) return fmt::format("{} {} is larger than 0x{:X}", what, text, max);
  value = parsed.value;
  return {};
}

// Two numbers joined by a separator, each no larger than max.
std::string ParsePair(std::string_view text, char separator, std::string_view form, std::string_view firstName,
                      std::string_view secondName, uint64_t& first, uint64_t& second) {
  // Splits at the first separator: "0x1000+0x200" gives 0x1000 and 0x200, while a second '+' stays
  // in the second half for the number parser to judge.
  const auto at = text.find(separator);
  if (at == std::string_view::npos) return fmt::format("'{}' is not {}", text, form);
  if (auto problem = Parse(text.substr(0, at), firstName, UINT32_MAX, first); !problem.empty()) return problem;
  return Parse(text.substr(at + 1), secondName, UINT32_MAX, second);
}

}  // namespace

std::string ApplyBoardItem(BoardDescription& board, std::string_view target, std::string_view value) {
  uint64_t item = 0, byte = 0;
  if (auto problem = Parse(target, "item number", UINT32_MAX, item); !problem.empty()) return problem;
  if (value == "none") {
    // The entry is kept, or created with status 0, so the item still counts as listed: it succeeds
    // without writing a byte, unlike an unlisted item, which answers EFI_NOT_FOUND.
    board.boardItems[static_cast<uint32_t>(item)].byte.reset();
    return {};
  }
  if (auto problem = Parse(value, "result byte", 0xFF, byte); !problem.empty()) return problem + " (or none)";
  board.boardItems[static_cast<uint32_t>(item)].byte = static_cast<uint8_t>(byte);
  return {};
}

std::string ApplyBoardItemStatus(BoardDescription& board, std::string_view target, std::string_view value) {
  uint64_t item = 0, status = 0;
  if (auto problem = Parse(target, "item number", UINT32_MAX, item); !problem.empty()) return problem;
  if (auto problem = Parse(value, "status", UINT32_MAX, status); !problem.empty()) return problem;
  board.boardItems[static_cast<uint32_t>(item)].status = static_cast<EFI_STATUS>(status);
  return {};
}

std::string ApplyFlashRegion(BoardDescription& board, std::string_view target, std::string_view value) {
  uint64_t region = 0, base = 0, size = 0;
  if (auto problem = Parse(target, "region number", UINT32_MAX, region); !problem.empty()) return problem;
  if (value == "none") {
    // Erasing drops the region's status too, so setting it again later starts from status 0.
    board.flashRegions.erase(static_cast<uint32_t>(region));
    return {};
  }
  if (auto problem = ParsePair(value, '+', "BASE+SIZE (or none)", "base", "size", base, size); !problem.empty())
    return problem;
  BoardDescription::FlashRegion& entry = board.flashRegions[static_cast<uint32_t>(region)];
  entry.base = static_cast<uint32_t>(base);
  entry.size = static_cast<uint32_t>(size);
  return {};
}

std::string ApplyFlashRegionStatus(BoardDescription& board, std::string_view target, std::string_view value) {
  uint64_t region = 0, status = 0;
  if (auto problem = Parse(target, "region number", UINT32_MAX, region); !problem.empty()) return problem;
  if (auto problem = Parse(value, "status", UINT32_MAX, status); !problem.empty()) return problem;
  // For a region not listed yet this creates an entry with base 0 and size 0.
  board.flashRegions[static_cast<uint32_t>(region)].status = static_cast<EFI_STATUS>(status);
  return {};
}

std::string ApplyRecoveryRange(BoardDescription& board, std::string_view target, std::string_view value) {
  uint64_t entry = 0, control = 0, limit = 0;
  // The largest valid index is the array size less one, here 4, so the unchecked indexing below
  // stays in bounds.
  if (auto problem = Parse(target, "range entry", board.recoveryRanges.size() - 1, entry); !problem.empty())
    return problem + " (the table has entries 0 to 4)";
  if (auto problem = ParsePair(value, ':', "WORD0:WORD1", "word 0", "word 1", control, limit); !problem.empty())
    return problem;
  board.recoveryRanges[entry] = {static_cast<uint32_t>(control), static_cast<uint32_t>(limit)};
  return {};
}

}  // namespace platform
