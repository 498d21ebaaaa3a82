/*
 * Looks board variables up by exact name: the first match in store order wins, and null means no
 * such variable.
 */
#include "platform/board/board_description.h"

namespace platform {

BoardVariable* BoardDescription::FindVariable(const std::string& name) {
  for (auto& variable : variables)
    if (variable.name == name) return &variable;
  return nullptr;
}

const BoardVariable* BoardDescription::FindVariable(const std::string& name) const {
  return const_cast<BoardDescription*>(this)->FindVariable(name);
}

}  // namespace platform
