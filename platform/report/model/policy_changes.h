// The fields of a boot's policy blocks that differ from what the silicon code laid down, grouped
// into fields by the rule of policy_fields.h.
#pragma once

#include <vector>

#include "platform/report/model/policy_report.h"

namespace platform {

// Every changed field of both tables against the silicon defaults (DefaultBlockImage), pre-memory
// table first, blocks in table order, fields by offset. A block outside the catalogue has no
// default to compare with and yields nothing.
std::vector<PolicyChangeReport> PolicyChanges(const PolicyReport& policy);

}  // namespace platform
