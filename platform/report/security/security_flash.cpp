// flash-protection: the BIOS region (flash region 1) must be covered by a write-protected range of
// PchFlashProtectBlock for the silicon code to program; otherwise software can rewrite the firmware.
#include <fmt/format.h>

#include "platform/report/model/policy_fill.h"
#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"

namespace platform {

namespace {

// Compared with the region found for each range, so it must stay the number under which the
// capture looks up biosRegion.
constexpr uint32_t BiosRegion = 1;

}  // namespace

// Lists the deciding values first, then sets the verdict at one of three exits, so even an early
// return carries the setup byte, boot mode and region. The second argument of SetVerdict is true
// for open.
SecurityItemReport EvaluateFlashProtection(const BootReport& report, const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("flash-protection", "BIOS region write-protected by the PCH's flash ranges");
  item.deciding.push_back(VariableValue(observations, "PchSetup", "Pch", 0x657));
  item.deciding.push_back({"boot mode", fmt::format("0x{:02X}", observations.bootMode)});
  if (observations.biosRegion)
    item.deciding.push_back({"flash region 1 (BIOS)", fmt::format("base 0x{:08X} size 0x{:X}", observations.biosRegion->base,
                                                                  observations.biosRegion->size)});
  else
    item.deciding.push_back({"flash region 1 (BIOS)", "(no flash module answered)"});

  const auto& ranges = report.flashProtection.ranges;
  if (ranges.empty()) {
    SetVerdict(item, true, "no PchFlashProtectBlock in the post-memory table: no range is programmed");
    return item;
  }
  uint64_t covered = 0;
  // Every protecting range is listed, also one outside the BIOS region or without write
  // protection, so the reader sees why it did not count. The number is the place in the block, so
  // skipped ranges leave gaps.
  for (size_t k = 0; k < ranges.size(); ++k) {
    const FlashRangeReport& range = ranges[k];
    if (!range.Protects()) continue;
    item.deciding.push_back({fmt::format("range {}", k),
                             fmt::format("flags {}, 0x{:08X}-0x{:08X}{}", PolicyValueText(range.flags, 4, range.fillBytes & 0x0F), range.FirstAddress(),
                                         range.LastAddress(),
                                         range.region ? fmt::format(", in region {}", *range.region) : ", in no region")});
    // A range in no region compares unequal to BiosRegion and adds nothing. The last address is
    // inclusive, hence the 1: 0x1000-0x1FFF adds 0x1000. The sum is 64 bits wide, so a range over
    // the whole 32-bit space does not wrap to 0.
    if (range.WriteProtected() && range.region == BiosRegion) covered += uint64_t{range.LastAddress()} - range.FirstAddress() + 1;
  }
  if (covered == 0) {
    SetVerdict(item, true, "no write-protected range lies in the BIOS region");
    return item;
  }
  // Zero stands for an unknown size; the reason then gives the protected bytes without a total.
  const uint64_t regionSize = observations.biosRegion ? observations.biosRegion->size : 0;
  SetVerdict(item, false,
          regionSize != 0 ? fmt::format("0x{:X} of the BIOS region's 0x{:X} bytes are write-protected", covered, regionSize)
                          : fmt::format("0x{:X} bytes of the BIOS region are write-protected", covered));
  return item;
}

}  // namespace platform
