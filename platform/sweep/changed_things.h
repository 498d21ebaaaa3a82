// A comparison of two boots reduced to what changed: one entry per changed thing (a policy field,
// an MSR, a PCD token, a pad, a HOB, ...), named so that the same thing changed by two different
// bytes has the same name, with its value in each boot where the comparison has one. This is what
// a sweep keeps of each boot, so that a whole sweep's results stay small enough to send between
// processes and to keep in a resume file.
#pragma once

#include <array>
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

// What a sweep leaves out of a comparison on purpose, by its place in the boot report's JSON (a
// JSON pointer; a value below it is left out too).
struct SweepLeftOut {
  std::string_view path;
  std::string_view why;
};
inline constexpr std::array SweepLeavesOut = {
    SweepLeftOut{"/stackBytes", "the deepest stack use follows the code path and the compiler, not anything a board setting decides"},
    // Its key and verdict are things; the rest of an item is what it reads.
    SweepLeftOut{"/security/*/title", "an item's words: a security item is one thing by its verdict"},
    SweepLeftOut{"/security/*/reason", "a security item is one thing by its verdict: why it holds follows the values it reads"},
    SweepLeftOut{"/security/*/deciding",
                 "a security item is one thing by its verdict: the values that decide it are things where they are set"},
};

// The reason a sweep leaves the value at this JSON pointer out, or empty when it keeps it.
std::string_view SweepLeftOutReason(std::string_view pointer);

// In the order of the comparison's sections; an entry that the comparison lists twice (an MSR
// written twice, say) is kept once. What SweepLeavesOut names is left out.
std::vector<ChangedThing> ChangedThings(const ReportDiff& diff);

// Things that add up what many parts of a boot do (virtual time, the number of debug lines, the
// POST code sequence, guest errors): any change of the boot's path moves them, so two bytes that
// both move them do not collide.
bool IsSummedThing(std::string_view thing);

}  // namespace platform
