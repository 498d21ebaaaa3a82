#pragma once

#include <ostream>
#include <string>

namespace peisim {

// Writes text to the named file, or to the stream when no file is named. A file that cannot be
// written is bad input (exit status 2), reported with its name.
void WriteOutput(const std::string& path, const std::string& text, std::ostream& out);

}  // namespace peisim
