// Access-log records as lines of text, for `peisim boot --trace` and test failure messages.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/machine/access_log.h"

namespace platform {

const char* AccessKindName(AccessKind kind);
// e.g. "        1000 ns  io    write 0x0080  w2 0x9600"
std::string FormatAccess(const AccessRecord& record);
// Every record kept, then a line saying how many were not kept when the log filled up.
std::vector<std::string> AccessLogText(const AccessLog& log);
// Lets test failures show records as text.
void PrintTo(const AccessRecord& record, std::ostream* out);

}  // namespace platform
