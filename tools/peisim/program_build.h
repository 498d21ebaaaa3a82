// Which program this is: its version and the GNU build ID the linker gave it. Another build may
// boot differently, so reports and a sweep's resume file name both.
#pragma once

#include <string>

namespace peisim {

std::string ProgramVersion();
// Lower-case hex; empty for a program linked without one.
std::string ProgramBuildId();

}  // namespace peisim
