// What a report was made from, as the first lines of the text report and of the text comparison.
#pragma once

#include <string>

#include "platform/report/diff/report_diff.h"
#include "platform/report/model/report_inputs.h"

namespace platform {

std::string InputsToText(const ReportInputs& inputs);
// Both sides, the base boot's first.
std::string DiffInputsToText(const ValueDifference<ReportInputs>& inputs);

}  // namespace platform
