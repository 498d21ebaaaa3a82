#include "platform/report/text/cache_map_text.h"
#include "platform/text/memory_type_text.h"

#include <fmt/format.h>

namespace platform {

std::string CacheMapToText(const std::vector<CacheMapRange>& map) {
  std::string out = "\nCache map (effective memory types from the MTRRs at the end of PEI)\n";
  if (map.empty()) out += "  (MTRRs not written)\n";
  for (const CacheMapRange& range : map)
    fmt::format_to(std::back_inserter(out), "  [0x{:010X}, 0x{:010X})  {}\n", range.base, range.end,
                   CacheTypeName(range.type));
  return out;
}

}  // namespace platform
