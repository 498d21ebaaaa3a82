// An MTRR image for people, as `peisim mtrr` shows it: each request with its status, the fixed
// and the variable registers as stored, what each valid pair covers, the default type and the
// memory map the processor makes of it all.
#pragma once

#include <string>

#include "platform/report/model/mtrr_image_report.h"

namespace platform {

// Every line ends in a newline.
std::string MtrrImageToText(const MtrrImageReport& report);

}  // namespace platform
