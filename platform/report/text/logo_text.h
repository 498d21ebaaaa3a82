// The logo for people: the section "Boot logo (SaGraphicsBlock)" of the text report.
#pragma once

#include <optional>
#include <string>

#include "platform/report/model/logo_report.h"

namespace platform {

std::string LogoToText(const std::optional<LogoReport>& logo);
// One line: the conversion, the dimensions and the buffer, for the comparison of two boots.
std::string LogoSummary(const LogoReport& logo);

}  // namespace platform
