/*
 * Reads the flash range records out of PchFlashProtectBlock and finds, for each range that
 * protects something, the flash region that contains it. A missing block gives an empty report,
 * and a block that is too short gives only the records that fit whole.
 */
#include "platform/report/model/flash_protection_report.h"

#include <cstring>

#include "module/pi/efi_types.h"
#include "platform/report/model/policy_fill.h"

namespace platform {

namespace {

constexpr size_t RangeRecordsOffset = 0x1C;
constexpr size_t RangeRecordSize = 8;

std::optional<uint32_t> HoldingRegion(const FlashRangeReport& range,
                                      const std::map<uint32_t, BoardDescription::FlashRegion>& regions) {
  for (const auto& [number, region] : regions) {
    if (EFI_ERROR(region.status)) continue;
    // Summed in 64 bits because a region ending at 4 GiB would wrap to 0 in 32. A record with base
    // 0x500 and limit 0x5FF covers 0x500000 to 0x5FFFFF and fits a region of 0x100000 bytes at
    // 0x500000.
    const uint64_t end = uint64_t{region.base} + region.size;  // one past the region
    if (range.FirstAddress() >= region.base && uint64_t{range.LastAddress()} < end) return number;
  }
  return std::nullopt;
}

}  // namespace

FlashProtectionReport CaptureFlashProtection(const PolicyReport& policy,
                                             const std::map<uint32_t, BoardDescription::FlashRegion>* regions) {
  FlashProtectionReport report;
  const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "PchFlashProtectBlock");
  if (block == nullptr) return report;
  for (unsigned k = 0; k < FlashRangeRecords; ++k) {
    const size_t at = RangeRecordsOffset + RangeRecordSize * k;
    if (at + RangeRecordSize > block->bytes.size()) break;
    FlashRangeReport range;
    std::memcpy(&range.flags, &block->bytes[at], 4);
    // The limit comes before the base in the record.
    std::memcpy(&range.limit, &block->bytes[at + 4], 2);
    std::memcpy(&range.base, &block->bytes[at + 6], 2);
    range.fillBytes = PolicyFillMask(*block, static_cast<uint32_t>(at), RangeRecordSize);
    if (regions != nullptr && range.Protects()) range.region = HoldingRegion(range, *regions);
    report.ranges.push_back(range);
  }
  return report;
}

}  // namespace platform
