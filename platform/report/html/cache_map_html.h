// The cache map drawn for the report pages: one bar over the physical address space in inline
// SVG, a rectangle per range coloured by its memory type, with the address where each range
// starts; and beside it the MTRR registers the boot wrote, which make the map.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/report/model/boot_report.h"

namespace platform {

// "mt-wb", "mt-uc", ...; "mt-undefined" for an overlap the processor leaves undefined and
// "mt-reserved" for a code that is no memory type.
std::string MemoryTypeClass(std::optional<uint32_t> type);

// The first MiB is drawn to scale on its own stretch of the bar and everything above it on a
// logarithmic one, so that the legacy ranges below 1 MiB and the space above 4 GiB both show.
// caption names the bar (a boot, in the comparison page); "(MTRRs not written)" for an empty map.
std::string CacheMapSvg(const std::vector<CacheMapRange>& map, std::string_view caption);
std::string MemoryTypeLegend();

// The last value the boot wrote to each MTRR register, decoded: the default type, the variable
// pairs and the fixed ranges of the first megabyte.
std::string MtrrTables(const std::vector<MsrWriteReport>& writes);

}  // namespace platform
