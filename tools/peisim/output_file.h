#pragma once

#include <ostream>
#include <string>

namespace peisim {

// Writes text to the named file, or to the stream when no file is named (an empty name). A file is
// replaced whole or not at all: the text goes to a temporary file in the same folder, which is
// renamed over the old file only once it is written and synced, so a full disk or a file-size limit
// leaves the old file as it was. A device or FIFO (/dev/stdout, say) is written in place. Any
// failure is reported as bad input (exit status 2) naming the file and the cause.
void WriteOutput(const std::string& path, const std::string& text, std::ostream& out);

}  // namespace peisim
