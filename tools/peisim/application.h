#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace peisim {

// Runs the command line with the given arguments (without the program name); returns the exit status.
int RunApplication(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace peisim
