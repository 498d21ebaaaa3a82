#include "platform/report/security/security_summary.h"

namespace platform {

SecurityReport SummarizeSecurity(const BootReport& report, const SecurityObservations& observations) {
  SecurityReport security;
  security.items = {
      EvaluateGpioLocks(report, observations),    EvaluateFlashProtection(report, observations),
      EvaluateSmramCache(observations),           EvaluateMeLock(report, observations),
      EvaluateTraceHubLock(report, observations), EvaluateLpcDecodes(report, observations),
      EvaluateAllocationGuards(observations),     EvaluateFlashReads(observations),
      EvaluateLogoBounds(report, observations),
  };
  return security;
}

}  // namespace platform
