// An independent reading of a set of variable MTRRs: what type the processor gives each address,
// by its precedence rules (UC over everything, WT over WB, any other overlap undefined, the
// default type where nothing matches), compared with a required map by walking the boundaries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mtrr_check {

struct Span {
  uint64_t base = 0;
  uint64_t length = 0;
  uint32_t type = 0;
};

// The type the processor uses where exactly these types match; nullopt where it is undefined.
std::optional<uint32_t> ResolveOverlap(const std::vector<uint32_t>& matching, uint32_t defaultType);

// Empty when every address of the map gets its type; otherwise the first address that does not,
// with what it got.
std::string CompareWithMap(const std::vector<Span>& mtrrs, uint32_t defaultType, const std::vector<Span>& map);

// Empty when each MTRR is a naturally aligned power-of-two block no larger than topAlignment.
std::string CheckBlockShapes(const std::vector<Span>& mtrrs, uint64_t topAlignment);

// A base/mask register pair as a span; nullopt for an invalid pair (valid bit clear); a mask
// whose bits are not contiguous yields a span of length 0, which CompareWithMap reports.
std::optional<Span> PairToSpan(uint64_t base, uint64_t mask, unsigned width);

}  // namespace mtrr_check
