// Small helpers the security items share to name the board values that decide them.
#pragma once

#include <fmt/format.h>

#include <string>

#include "platform/report/security/security_observations.h"
#include "platform/report/model/security_report.h"

namespace platform {

// "PchSetup[0x657]" with its byte, or "(not stored)".
inline SecurityValueReport VariableValue(const SecurityObservations& observations, const std::string& variable,
                                         const std::string& shortName, uint32_t offset) {
  const auto byte = VariableByte(observations, variable, offset);
  return {fmt::format("{}[0x{:02X}]", shortName, offset), byte ? fmt::format("0x{:02X}", *byte) : std::string("(not stored)")};
}

inline SecurityItemReport SecurityItem(std::string key, std::string title) {
  SecurityItemReport item;
  item.key = std::move(key);
  item.title = std::move(title);
  return item;
}

inline void SetVerdict(SecurityItemReport& item, bool open, std::string reason) {
  item.verdict = open ? SecurityVerdict::Open : SecurityVerdict::Holds;
  item.reason = std::move(reason);
}

}  // namespace platform
