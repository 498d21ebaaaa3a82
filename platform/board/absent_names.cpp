/*
 * Exact, case-sensitive lookup in the table of names a board may leave out, and those names joined
 * in table order.
 */
#include "platform/board/absent_names.h"

namespace platform {

bool IsKnownAbsentName(std::string_view name) {
  for (const auto& known : KnownAbsentNames)
    if (known.name == name) return true;
  return false;
}

std::string KnownAbsentNameList() {
  std::string text;
  for (const auto& known : KnownAbsentNames) {
    if (!text.empty()) text += ", ";
    text += known.name;
  }
  return text;
}

}  // namespace platform
