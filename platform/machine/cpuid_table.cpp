/*
 * Looks up a leaf's registers and returns empty for an unlisted leaf, which Execute turns into
 * zeros.
 */
#include "platform/machine/cpuid_table.h"

namespace platform {

std::optional<CpuidRegisters> CpuidTable::Get(uint32_t leaf) const {
  auto found = leaves_.find(leaf);
  if (found == leaves_.end()) return std::nullopt;
  return found->second;
}

}  // namespace platform
