// The generic part of the comparison: the sections whose JSON holds keys that no readable part of
// the comparison speaks of are compared leaf by leaf over those keys, as the boot report's JSON
// writes them. A key a section gains later is compared at once, in its own path and form, until
// someone gives it words of its own and names it among the section's compared keys.
#pragma once

#include <vector>

#include "platform/report/diff/report_diff.h"

namespace platform {

// The leaves that differ, section by section in the order of ReportSections.
std::vector<SectionFieldDifference> DiffSectionFields(const BootReport& base, const BootReport& other);

}  // namespace platform
