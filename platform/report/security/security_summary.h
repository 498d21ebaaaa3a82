// The security summary of a boot: one item per key, in this order, each computed from the
// captured report and the platform's observations (security_observations.h):
//   gpio-locks, flash-protection, smram-cache, me-lock, trace-hub-lock, lpc-decodes,
//   parser-bounds:allocations, parser-bounds:flash-reads, parser-bounds:logo.
#pragma once

#include "platform/report/model/boot_report.h"
#include "platform/report/security/security_observations.h"

namespace platform {

SecurityReport SummarizeSecurity(const BootReport& report, const SecurityObservations& observations);

// One evaluation per item, for the summary and for tests of each rule.
SecurityItemReport EvaluateGpioLocks(const BootReport& report, const SecurityObservations& observations);
SecurityItemReport EvaluateFlashProtection(const BootReport& report, const SecurityObservations& observations);
SecurityItemReport EvaluateSmramCache(const SecurityObservations& observations);
SecurityItemReport EvaluateMeLock(const BootReport& report, const SecurityObservations& observations);
SecurityItemReport EvaluateTraceHubLock(const BootReport& report, const SecurityObservations& observations);
SecurityItemReport EvaluateLpcDecodes(const BootReport& report, const SecurityObservations& observations);
SecurityItemReport EvaluateAllocationGuards(const SecurityObservations& observations);
SecurityItemReport EvaluateFlashReads(const SecurityObservations& observations);
SecurityItemReport EvaluateLogoBounds(const BootReport& report, const SecurityObservations& observations);

}  // namespace platform
