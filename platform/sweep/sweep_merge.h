// The report of a whole sweep from the files of its shards (peisim sweep merge), and from the
// results of one run. The shards' files are resume files (sweep_resume_log.h): their headers must
// name one plan, one board and one build and split it the same way, every share must be there
// once, and each must hold every boot of its share. Every refusal is an InputError naming the
// files and what they disagree on.
#pragma once

#include <string>
#include <vector>

#include "platform/sweep/sweep_outcome.h"
#include "platform/sweep/sweep_share.h"

namespace platform {

struct SweepShardFile {
  std::string path;  // as the command line names it
  std::string text;
};

SweepOutcome MergeSweepShards(const std::vector<SweepShardFile>& shards);

// The outcome of the whole plan `boots` (share 1/1) from its results in any order: the singles as
// they are, the pairs reduced to those that interact.
SweepOutcome OutcomeOf(const SweepPlan& plan, std::vector<uint8_t> current, const SweepShareBoots& boots,
                       const std::vector<SweepResult>& results, const std::vector<SweepPairResult>& pairs);

}  // namespace platform
