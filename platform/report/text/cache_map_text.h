// The cache map for people: a titled section, one line per range.
#pragma once

#include <string>
#include <vector>

#include "platform/report/model/cache_map.h"

namespace platform {

// Each line indented by two spaces and ending in a newline; "(MTRRs not written)" when empty.
std::string CacheMapToText(const std::vector<CacheMapRange>& map);

}  // namespace platform
