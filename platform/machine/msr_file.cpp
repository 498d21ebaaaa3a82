/*
 * Looks MSR values up by index: Get signals an absent one with nullopt and logs nothing, while
 * Read reports it and returns 0 without creating an entry.
 */
#include "platform/machine/msr_file.h"

#include <fmt/format.h>

namespace platform {

std::optional<uint64_t> MsrFile::Get(uint32_t index) const {
  auto found = values_.find(index);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

uint64_t MsrFile::Read(uint32_t index) {
  auto found = values_.find(index);
  if (found != values_.end()) return found->second;
  errors_.Report(fmt::format("rdmsr 0x{:X}: the processor does not implement this MSR", index));
  return 0;
}

}  // namespace platform
