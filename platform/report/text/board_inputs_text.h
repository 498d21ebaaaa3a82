// The board-inputs part of the text report: one line an input, its value and what the module read.
#pragma once

#include <string>

#include "platform/report/model/board_inputs_report.h"

namespace platform {

std::string BoardInputsToText(const BoardInputsReport& inputs);

}  // namespace platform
