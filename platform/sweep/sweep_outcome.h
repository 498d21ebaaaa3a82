// A finished sweep: what was asked, the swept variable's own bytes, and one result per boot of the
// plan, in the plan's order; in a sweep of pairs also how many pairs were booted and the pairs that
// interact. What the summary and the text, JSON and CSV forms are made from.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_interaction.h"
#include "platform/sweep/sweep_plan.h"

namespace platform {

struct SweepOutcome {
  SweepPlan plan;
  std::vector<uint8_t> current;  // the whole variable as the unchanged board holds it
  std::vector<SweepResult> results;
  uint64_t pairBoots = 0;
  std::vector<SweepPairResult> interactions;  // in plan order; each with differences
};

}  // namespace platform
