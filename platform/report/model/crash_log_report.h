// The crash log a boot captured: CrashLogHob decoded entry by entry, with the first bytes of each
// copy as the module left them in its pages, so that a reader sees which regions came across and
// that their contents did.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct CrashLogEntryReport {
  uint64_t address = 0;
  uint32_t size = 0;
  // Up to CrashLogPreviewBytes of the copy; empty when the address does not lie in permanent memory.
  std::vector<uint8_t> firstBytes;
  bool operator==(const CrashLogEntryReport&) const = default;
};

inline constexpr uint32_t CrashLogPreviewBytes = 16;

struct CrashLogReport {
  std::optional<std::vector<CrashLogEntryReport>> hob;  // absent when the module made none
  bool operator==(const CrashLogReport&) const = default;
};

}  // namespace platform
