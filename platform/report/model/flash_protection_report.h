// The flash ranges the PCH is to protect, as the board step left them in PchFlashProtectBlock for
// the silicon code to program: each of the five range records decoded, with the flash region of
// FlashRegionPpi that holds the range, so a range that strays out of its region shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/report/model/policy_report.h"

namespace platform {

struct FlashRangeReport {
  uint32_t flags = 0;  // the record's first dword: bit 0 write protection, bit 1 read protection
  uint16_t limit = 0;  // highest protected flash address >> 12
  uint16_t base = 0;   // lowest protected flash address >> 12
  // The region whose base and size hold the whole range; none for a range that protects nothing
  // (neither bit set), that no region holds, or without the flash module.
  std::optional<uint32_t> region;
  // Bit i: byte i of the 8-byte record still holds the silicon default's fill, no chosen value.
  uint8_t fillBytes = 0;
  bool operator==(const FlashRangeReport&) const = default;

  bool WriteProtected() const { return (flags & 1) != 0; }
  bool ReadProtected() const { return (flags & 2) != 0; }
  bool Protects() const { return (flags & 3) != 0; }
  uint32_t FirstAddress() const { return uint32_t{base} << 12; }
  uint32_t LastAddress() const { return (uint32_t{limit} << 12) | 0xFFF; }
};

inline constexpr unsigned FlashRangeRecords = 5;

struct FlashProtectionReport {
  // The five records; empty when the post-memory table has no PchFlashProtectBlock.
  std::vector<FlashRangeReport> ranges;
  bool operator==(const FlashProtectionReport&) const = default;
};

// regions: what FlashRegionPpi reported to the module, or null when it was not installed.
FlashProtectionReport CaptureFlashProtection(const PolicyReport& policy,
                                             const std::map<uint32_t, BoardDescription::FlashRegion>* regions);

}  // namespace platform
