// The boots of a sweep, run in this process or shared among worker processes. A worker is forked
// once the board, the module image and the unchanged boot are made, so it starts with all of them;
// it boots its share of the variations one after the other and sends each result back as one line
// through its pipe. Never a process per boot: the fork, and the copies of the pages the first boot
// of a process writes, are paid once per worker.
#pragma once

#include <functional>
#include <vector>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_pair_booter.h"
#include "tools/peisim/sweep_stop_signals.h"

namespace peisim {

using SweepResultSink = std::function<void(const platform::SweepResult&)>;
using SweepPairResultSink = std::function<void(const platform::SweepPairResult&)>;

// Runs every variation with jobs processes (1: here, without forking) and hands each result to
// take as it arrives, in no fixed order. A worker that ends before its share is done (killed, or
// crashed by a boot) has the boot it was running reported as failed, and a new worker takes the
// rest of its share. Returns false when a stop signal ended the sweep early: the workers are then
// ended, and every result they had finished is still handed over. An exception thrown by take ends
// the workers before it leaves.
bool RunSweepBoots(platform::SweepBooter& booter, const std::vector<platform::SweepVariation>& variations,
                   unsigned jobs, StopSignals& stop, const SweepResultSink& take);

// The same for the pairs of a sweep of pairs.
bool RunSweepPairBoots(platform::SweepPairBooter& booter, const std::vector<platform::SweepPair>& pairs,
                       unsigned jobs, StopSignals& stop, const SweepPairResultSink& take);

}  // namespace peisim
