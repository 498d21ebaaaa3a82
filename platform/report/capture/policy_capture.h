// The policy part of a boot report, taken from the silicon code's tables after the end of PEI.
#pragma once

#include "platform/report/model/policy_report.h"
#include "platform/report/model/code_reference.h"

namespace platform {

class SiliconCode;

// Both tables block by block as they are now, and their changes against the silicon defaults.
// Empty when the silicon code never built its tables. A dword that holds a module function is
// shown as the function (codeAt).
PolicyReport CapturePolicy(const SiliconCode& silicon, const ModuleCodeAt& codeAt = {});

}  // namespace platform
