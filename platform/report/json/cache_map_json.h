// The cache map for machines: the report's top-level key "cacheMap", an array of
// {"base", "end" (exclusive), "type"}; addresses as 0x-hex strings, types by name (UC, WC, WT, WP,
// WB, "undefined"). Empty when the boot wrote no MTRR.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/model/cache_map.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteCacheMap(JsonWriter& out, const std::vector<CacheMapRange>& map);

nlohmann::ordered_json CacheMapToJson(const std::vector<CacheMapRange>& map);

}  // namespace platform
