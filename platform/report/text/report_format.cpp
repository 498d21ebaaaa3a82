#include "platform/report/text/report_format.h"

namespace platform {

void Section(std::string& out, const char* title) { fmt::format_to(std::back_inserter(out), "\n{}\n", title); }

}  // namespace platform
