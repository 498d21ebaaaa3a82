// The logo part of a boot report: SaGraphicsBlock's logo fields, and the converted pixels copied
// from the PEI core's permanent memory after the end of PEI (never from outside it).
#pragma once

#include <optional>

#include "platform/report/model/logo_report.h"

namespace platform {

class MemoryArena;

std::optional<LogoReport> CaptureLogoReport(const PolicyReport& policy, const MemoryArena& memory);

}  // namespace platform
