#include "platform/report/json/cache_map_json.h"
#include "platform/text/memory_type_text.h"

#include <fmt/format.h>

namespace platform {

nlohmann::ordered_json CacheMapToJson(const std::vector<CacheMapRange>& map) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const CacheMapRange& range : map)
    out.push_back({{"base", fmt::format("0x{:X}", range.base)},
                   {"end", fmt::format("0x{:X}", range.end)},
                   {"type", CacheTypeName(range.type)}});
  return out;
}

}  // namespace platform
