#include "platform/report/json/read/section_from_json.h"

#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

std::optional<uint32_t> TypeOf(const JsonField& field) {
  const std::string name = field.String();
  if (name == CacheTypeName(std::nullopt)) return std::nullopt;
  if (const std::optional<uint32_t> type = ParseMemoryType(name)) return type;
  // Codes without a name of their own: "reserved (N)".
  constexpr std::string_view Reserved = "reserved (";
  if (name.starts_with(Reserved) && name.ends_with(')')) {
    const ParsedNumber code = ParseNumber(std::string_view(name).substr(Reserved.size(), name.size() - Reserved.size() - 1));
    if (code.problem.empty() && code.value <= 0xFF) return static_cast<uint32_t>(code.value);
  }
  field.Refuse("\"" + name + "\" is not a memory type (UC, WC, WT, WP, WB, reserved (N) or undefined)");
}

}  // namespace

std::vector<CacheMapRange> CacheMapFromJson(const JsonField& cacheMap) {
  std::vector<CacheMapRange> map;
  for (const JsonField& range : cacheMap.Items())
    map.push_back({range["base"].Number<uint64_t>(), range["end"].Number<uint64_t>(), TypeOf(range["type"])});
  return map;
}

}  // namespace platform
