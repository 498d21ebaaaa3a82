#pragma once

#include <ostream>
#include <string>

namespace peisim {

// Writes text to the named file, or to the stream when no file is named (an empty name). A file is
// replaced whole or not at all: the text goes to a temporary file in the same folder, which is
// renamed over the old file only once it is written and synced, so a full disk or a file-size limit
// leaves the old file as it was. A device or FIFO (/dev/stdout, say) is written in place. Any
// failure is reported as bad input (exit status 2) naming the option (or argument) that named the
// file, the file and the cause.
// A symbolic link is followed to the file it names, also when that file does not exist yet (a
// dangling link): the link stays and the file it names is written.
void WriteOutput(const std::string& option, const std::string& path, const std::string& text, std::ostream& out);

// Whether the two names lead to one file: the same file when both exist, else the same path once
// symbolic links and relative folders are followed.
bool SameOutputFile(const std::string& first, const std::string& second);

// Flushes the stream that stands for standard output and reports a write that failed on it as bad
// input, as WriteOutput does, for commands and help texts that write to it piece by piece.
void FlushStandardOutput(std::ostream& out);

}  // namespace peisim
