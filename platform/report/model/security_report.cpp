/*
 * Words a security verdict and tells whether a report has an open item; a report with no items has
 * none open.
 */
#include "platform/report/model/security_report.h"

#include <algorithm>

namespace platform {

const char* SecurityVerdictName(SecurityVerdict verdict) { return verdict == SecurityVerdict::Open ? "open" : "holds"; }

bool SecurityReport::AnyOpen() const {
  return std::any_of(items.begin(), items.end(), [](const SecurityItemReport& item) { return item.verdict == SecurityVerdict::Open; });
}

}  // namespace platform
