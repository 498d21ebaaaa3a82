// A comparison of two boots reduced to what changed: one entry per changed thing (a policy field,
// an MSR, a PCD token, a pad, a HOB, ...), named so that the same thing changed by two different
// bytes has the same name, with its value in each boot where the comparison has one. This is what
// a sweep keeps of each boot, so that a whole sweep's results stay small enough to send between
// processes and to keep in a resume file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/report/diff/report_diff.h"

namespace platform {

struct ChangedThing {
  std::string thing;   // "policy post CpuPowerLimitBlock 0x20", "MSR 0x1A0", "PCD 129", ...
  std::string before;  // in the unchanged boot; "-" where the thing is not there
  std::string after;
  bool operator==(const ChangedThing&) const = default;
};

// In the order of the comparison's sections; an entry that the comparison lists twice (an MSR
// written twice, say) is kept once. The deepest stack use is left out: it follows the code path
// and the compiler, not anything a board setting decides.
std::vector<ChangedThing> ChangedThings(const ReportDiff& diff);

// Things that add up what many parts of a boot do (virtual time, the number of debug lines, the
// POST code sequence, guest errors): any change of the boot's path moves them, so two bytes that
// both move them do not collide.
bool IsSummedThing(std::string_view thing);

}  // namespace platform
