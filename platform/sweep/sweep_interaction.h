// Whether two changed bytes act together: the pair's boot against its two single boots.
//
// A pair interacts when its boot differs from the two single boots taken together, thing by thing:
// - a thing that only the pair's boot changes (two conditions that hold only together);
// - a thing that a single boot changes and the pair's boot leaves as it was (one byte undoes the
//   other);
// - a thing that the pair's boot sets to another value than the single boot that changes it, or,
//   where both single boots change it to different values, to neither of theirs (one byte winning
//   over the other is what the single sweep's collisions already show);
// - a boot that fails only as a pair, or is made only as a pair (then nothing else is compared, as
//   the things of a failed boot are unknown).
// The summed things (IsSummedThing: virtual time, debug lines, POST codes, guest errors) are left
// out, as the single sweep leaves them out of its collisions: any change of path moves them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_plan.h"

namespace platform {

// One thing on which a pair's boot differs from its single boots taken together. For the boot
// itself, thing "boot" with the values "made" and "failed".
struct SweepPairDifference {
  std::string thing;
  std::string before;    // in the unchanged boot ("-": not there)
  std::string alone;     // what the two single boots give ("A | B" where they give different values)
  std::string together;  // in the pair's boot
  bool operator==(const SweepPairDifference&) const = default;
};

// What a sweep keeps of a pair's boot: only how it differs from the single boots, so that the
// millions of pairs of a whole variable stay small.
struct SweepPairResult {
  SweepPair pair;
  std::optional<std::string> error;  // the pair's boot failed where neither single boot did, and why
  std::vector<SweepPairDifference> differences;  // empty: the pair does not interact
  bool operator==(const SweepPairResult&) const = default;
};

// first and second: the single boots of pair.first and pair.second; joint: the pair's boot.
SweepPairResult PairResultOf(const SweepPair& pair, const SweepResult& first, const SweepResult& second,
                             const SweepResult& joint);

}  // namespace platform
