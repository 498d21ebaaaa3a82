// The effective memory-type map of a boot: what the processor makes of its MTRR registers at the
// end of PEI, decoded independently of the module's own MTRR code, by the processor's rules:
// - with MTRRs disabled (IA32_MTRR_DEF_TYPE bit 11 clear) everything is uncacheable;
// - below 1 MiB the fixed ranges decide when they are enabled (bit 10) and supported;
// - elsewhere the valid variable pairs that match an address decide: UC wins over every type, WT
//   over WB, equal types keep their type, any other overlap is undefined; where no pair matches,
//   the default type (bits 2:0) applies.
// The map runs from 0 to 2^width, the physical address width that CPUID reports (36 bits without
// leaf 0x80000008 or for a report of 0; a report above 52, the architectural limit, is taken as
// 52), in ranges of one type each; neighbouring ranges of one type are merged.
// A pair whose mask has holes (legal, never written by this firmware) is expanded into its spans
// up to MaxSpansPerPair; beyond that its whole reach is shown as undefined.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/report/model/mtrr_registers.h"

namespace platform {

class Machine;

struct CacheMapRange {
  uint64_t base = 0;
  uint64_t end = 0;               // exclusive
  std::optional<uint32_t> type;   // memory-type code; nullopt where overlapping pairs leave it undefined
  bool operator==(const CacheMapRange&) const = default;
};

inline constexpr size_t MaxSpansPerPair = 4096;

std::vector<CacheMapRange> DecodeCacheMap(const MtrrRegisterState& registers);

// The map of the MTRRs as the boot left them, or empty when the log holds no MTRR write (the
// module left the processor's map alone, as on S3 resume).
std::vector<CacheMapRange> CaptureCacheMap(const Machine& machine);

}  // namespace platform
