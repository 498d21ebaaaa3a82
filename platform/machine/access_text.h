// One access-log record as a line of text, for `peisim boot --trace` and test failure messages.
#pragma once

#include <ostream>
#include <string>

#include "platform/machine/access_log.h"

namespace platform {

const char* AccessKindName(AccessKind kind);
// e.g. "     1000 ns  io    write 0x0080  w2 0x9600"
std::string FormatAccess(const AccessRecord& record);
// Lets test failures show records as text.
void PrintTo(const AccessRecord& record, std::ostream* out);

}  // namespace platform
