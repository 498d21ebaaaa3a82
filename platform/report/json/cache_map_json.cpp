#include "platform/report/json/cache_map_json.h"
#include "platform/text/memory_type_text.h"

namespace platform {

void WriteCacheMap(JsonWriter& out, const std::vector<CacheMapRange>& map) {
  out.ArrayOf(map, [](JsonWriter& out, const CacheMapRange& range) {
    // Physical addresses of the processor's map, which passes 4 GiB: qwords.
    out.BeginObject()
        .HexField("base", range.base, 16)
        .HexField("end", range.end, 16)
        .Field("type", CacheTypeName(range.type))
        .EndObject();
  });
}

nlohmann::ordered_json CacheMapToJson(const std::vector<CacheMapRange>& map) {
  return WrittenTree([&](JsonWriter& out) { WriteCacheMap(out, map); });
}

}  // namespace platform
