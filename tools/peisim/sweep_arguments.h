// The values of peisim sweep's --offsets, --values and --shard as written on the command line. A value
// that is not one is refused with the option named (platform::InputError).
#pragma once

#include <cstdint>
#include <string>

#include "platform/sweep/sweep_plan.h"
#include "platform/sweep/sweep_share.h"

namespace peisim {

struct OffsetArgument {
  uint32_t first = 0;
  uint32_t last = 0;
};

// "A-B" (inclusive) or "A" alone, each decimal or 0x-hex.
OffsetArgument ParseOffsetsArgument(const std::string& text);

// "all", or a comma list of byte values ("0,1,0x80"); a value listed twice counts once.
platform::SweepValues ParseValuesArgument(const std::string& text);

// "K/N": share K of N, 1 <= K <= N, each decimal or 0x-hex.
platform::SweepShare ParseShardArgument(const std::string& text);

}  // namespace peisim
