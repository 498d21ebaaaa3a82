// The microcode part of the text report.
#pragma once

#include <string>

#include "platform/report/model/microcode_report.h"

namespace platform {

std::string MicrocodeToText(const MicrocodeReport& microcode);
// One line for the patch and one for the HOB, as the text report and the diff show them.
std::string DescribeMicrocodePatch(const std::optional<MicrocodePatchReport>& patch);
std::string DescribeCpuPowerInfo(const std::optional<CpuPowerInfoReport>& hob);

}  // namespace platform
