#include "platform/report/json/cache_map_json.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

#include <fmt/format.h>

namespace platform {

nlohmann::ordered_json CacheMapToJson(const std::vector<CacheMapRange>& map) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const CacheMapRange& range : map)
    // Physical addresses of the processor's map, which passes 4 GiB: qwords.
    out.push_back({{"base", FixedHex(range.base, 16)},
                   {"end", FixedHex(range.end, 16)},
                   {"type", CacheTypeName(range.type)}});
  return out;
}

}  // namespace platform
