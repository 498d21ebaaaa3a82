/*
 * Looks variables up in the static catalogue by stored or short name, and lists both kinds for
 * messages.
 */
#include "platform/board/variable_names.h"

namespace platform {

const CatalogueVariable* ResolveVariableName(std::string_view nameOrShortName) {
  std::string_view name = nameOrShortName;
  // A short name is swapped for its stored name, so "Pch" searches for "PchSetup"; other input
  // goes to the catalogue search unchanged.
  for (const auto& entry : VariableShortNames)
    if (entry.shortName == nameOrShortName) name = entry.name;
  for (const auto& variable : VariableCatalogue)
    if (variable.name == name) return &variable;
  return nullptr;
}

std::string AcceptedVariableNames() {
  std::string text;
  for (const auto& variable : VariableCatalogue) {
    if (!text.empty()) text += ", ";
    text += variable.name;
  }
  text += " (short: ";
  bool first = true;
  for (const auto& entry : VariableShortNames) {
    if (!first) text += ", ";
    text += entry.shortName;
    first = false;
  }
  return text + ")";
}

}  // namespace platform
