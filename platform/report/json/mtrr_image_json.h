// An MTRR image for machines, as `peisim mtrr --format json` gives it: "status" (the last
// request's), "width", "requests" ({"base", "length", "type", "status", "scratchNeeded"}),
// "mtrrs" (the block each valid pair covers, in pair order, with "holes" for a mask that has
// any), "scratchNeeded" (the largest), "fixed" and "variable" ({"base", "mask"}) as stored,
// "defaultType" and "map" ({"base", "end", "type"}). Addresses, sizes and register values are
// 0x-hex strings without padding. Keys come sorted, as nlohmann::json orders them: the command's
// output has always been in that order.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/report/model/mtrr_image_report.h"

namespace platform {

// {"base", "length", "type"}: a cache request, or the least-MTRR calculation's MTRRs.
nlohmann::json CacheRangeJson(uint64_t base, uint64_t length, uint32_t type);

nlohmann::json MtrrImageToJson(const MtrrImageReport& report);

}  // namespace platform
