/*
 * Turns a map of spans into the calculation's ranges, calls it at most twice, and returns the last
 * attempt's status and MTRRs as spans.
 */
#include "calculation_runner.h"

#include "module/cache/compute_variable_mtrrs.h"

namespace mtrr_check {

CalculationResult RunCalculation(const std::vector<Span>& map, unsigned width, uint32_t defaultType,
                                 UINTN capacity) {
  CalculationResult result;
  UINTN scratchSize = 0x4000;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Built afresh from the map, so a retry does not depend on what the first call left in the
    // array.
    std::vector<CacheRange> ranges;
    for (const Span& s : map) ranges.push_back(CacheRange{s.base, s.length, static_cast<CacheType>(s.type)});
    // The extra word covers the division's remainder: 1593 bytes give 398 + 1 words, 1596 bytes.
    std::vector<uint32_t> scratch(scratchSize / 4 + 1);
    std::vector<CacheRange> mtrrs(capacity);
    UINTN count = 0;
    const UINTN given = scratchSize;
    result.status = ComputeVariableMtrrs(static_cast<CacheType>(defaultType), 1ull << (width - 1), ranges.data(),
                                         static_cast<UINTN>(ranges.size()), scratch.data(), &scratchSize,
                                         mtrrs.data(), capacity, &count);
    result.mtrrs.clear();
    for (UINTN i = 0; i < count; ++i) result.mtrrs.push_back(Span{mtrrs[i].Base, mtrrs[i].Length, mtrrs[i].Type});
    // Only a raised size earns a retry.
    if (result.status != EFI_BUFFER_TOO_SMALL || scratchSize <= given) break;
    result.scratchNeeded = scratchSize;
  }
  return result;
}

}  // namespace mtrr_check
