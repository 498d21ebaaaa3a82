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

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Machine;
class AccessLog;

struct CacheMapRange {
  uint64_t base = 0;
  uint64_t end = 0;               // exclusive
  std::optional<uint32_t> type;   // memory-type code; nullopt where overlapping pairs leave it undefined
  bool operator==(const CacheMapRange&) const = default;
};

// The registers the decoding reads; an MSR the processor does not implement counts as 0.
struct MtrrRegisterState {
  unsigned width = 36;
  uint64_t capability = 0;   // MSR 0xFE
  uint64_t defaultType = 0;  // MSR 0x2FF
  std::array<uint64_t, 11> fixed{};  // 0x250, 0x258, 0x259, 0x268 ... 0x26F
  struct Pair {
    uint64_t base = 0;
    uint64_t mask = 0;
  };
  std::vector<Pair> variable;  // VCNT pairs, at most the 32 that MSRs 0x200-0x23F hold
};

inline constexpr size_t MaxSpansPerPair = 4096;

// The architectural split of the first megabyte; each fixed-range register holds eight one-byte
// types, for eight units from its first address on.
struct FixedMtrrRow {
  uint32_t msr;
  uint32_t first;
  uint32_t unit;
};
inline constexpr std::array<FixedMtrrRow, 11> FixedMtrrRows = {{
    {0x250, 0x00000, 0x10000}, {0x258, 0x80000, 0x4000}, {0x259, 0xA0000, 0x4000}, {0x268, 0xC0000, 0x1000},
    {0x269, 0xC8000, 0x1000},  {0x26A, 0xD0000, 0x1000}, {0x26B, 0xD8000, 0x1000}, {0x26C, 0xE0000, 0x1000},
    {0x26D, 0xE8000, 0x1000},  {0x26E, 0xF0000, 0x1000}, {0x26F, 0xF8000, 0x1000},
}};

// Host-side reads: nothing lands in the access log.
MtrrRegisterState ReadMtrrRegisters(const Machine& machine);

std::vector<CacheMapRange> DecodeCacheMap(const MtrrRegisterState& registers);

// True for the MTRR registers: 0x2FF, the variable pairs 0x200-0x23F and the eleven fixed ranges.
bool IsMtrrMsr(uint32_t index);

// The map of the MTRRs as the boot left them, or empty when the log holds no MTRR write (the
// module left the processor's map alone, as on S3 resume).
std::vector<CacheMapRange> CaptureCacheMap(const Machine& machine);

}  // namespace platform
