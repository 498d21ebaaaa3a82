// The extraction part of the text report: each registered section kind with its two handlers, and
// whether LZMA sections were announced, then each section the PEI core opened with its calls.
#pragma once

#include <optional>
#include <string>

#include "platform/report/model/extraction_report.h"

namespace platform {

std::string ExtractionToText(const std::optional<ExtractionReport>& extraction);

}  // namespace platform
