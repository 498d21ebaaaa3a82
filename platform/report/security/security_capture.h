// Gathers the security summary's observations from the platform after the end of PEI. Host-side
// reads only: nothing here lands in the access log.
#pragma once

#include <vector>

#include "platform/report/security/security_observations.h"

namespace platform {

class Machine;
class PeiCore;
struct Chipset;

struct SecuritySources {
  const BoardDescription& board;
  const Machine& machine;
  const Chipset& chipset;
  const PeiCore& core;
  const FlashWindow* flash = nullptr;
  bool flashModule = false;  // FlashRegionPpi was the board's flash module, there to answer
};

// reportMap: the cache map the report decoded (empty when the module wrote no MTRR).
SecurityObservations ObserveSecurity(const SecuritySources& sources, const std::vector<CacheMapRange>& reportMap);

}  // namespace platform
