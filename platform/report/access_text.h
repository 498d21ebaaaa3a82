// The access log as lines for people.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/access_log.h"

namespace platform {

std::string AccessText(const AccessRecord& access);
std::vector<std::string> AccessLogText(const AccessLog& log);

}  // namespace platform
