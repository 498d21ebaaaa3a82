// The extraction part of a boot report, decoded from the module's HOBs after the end of PEI.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/firmware/section_extraction.h"
#include "platform/report/model/boot_report.h"

namespace platform {

// The first HOB of the registry's GUID that carries its signature (the trace hub's debug record
// shares the GUID), and the sections the core opened; none when there is neither. symbolName
// names a handler address.
std::optional<ExtractionReport> CaptureExtraction(const std::vector<HobReport>& moduleHobs,
                                                  const std::vector<ExtractionCall>& calls,
                                                  const std::function<std::string(uintptr_t)>& symbolName);

}  // namespace platform
