// The text report's lead after the statuses and the security section: what the boot changed on
// one screen, a line per area with its counts and the few things that tell most (the policy blocks
// that changed most, the pads whose configuration changed, the decodes opened, the cache map, the
// first and last POST code), so a reader knows where to look before the detail sections.
#pragma once

#include <string>

#include "platform/report/model/boot_report.h"

namespace platform {

std::string GlanceToText(const BootReport& report);

// "0-640K WB, 640K-768K UC, ...": a cache map on one line, each bound in the largest unit that
// divides it.
std::string CacheMapLine(const std::vector<CacheMapRange>& map);

}  // namespace platform
