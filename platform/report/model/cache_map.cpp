/*
 * Turns MTRR register values into an ordered list of address ranges with one effective memory type
 * each. The fixed ranges go into the map first, if they are in force. The variable pairs are then
 * expanded into spans, whose edges cut the remaining address space into pieces, and Resolve
 * settles the type of each piece from the spans that cover it. Append joins the pieces, so it has
 * to be called in rising address order. CaptureCacheMap does this for a machine whose log shows an
 * MTRR write.
 */
#include "platform/report/model/cache_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "platform/machine/machine.h"

namespace platform {
namespace {

constexpr uint32_t Uncacheable = 0;
constexpr uint32_t WriteThrough = 4;
constexpr uint32_t WriteBack = 6;

constexpr uint64_t FixedLimit = 0x100000;

struct TypedSpan {
  uint64_t base;
  uint64_t end;
  std::optional<uint32_t> type;  // nullopt: a pair too scattered to list, undefined wherever it may reach
};

// An empty range is dropped, which lets callers pass ranges cut down to nothing at the top of the
// address space. Merging looks at the last entry alone.
void Append(std::vector<CacheMapRange>& map, uint64_t base, uint64_t end, std::optional<uint32_t> type) {
  if (base == end) return;
  if (!map.empty() && map.back().end == base && map.back().type == type) {
    map.back().end = end;
    return;
  }
  map.push_back({base, end, type});
}

// Each block the pair matches, in increasing address order, or its whole reach as undefined when
// the blocks are more than a report lists.
void PairSpans(const VariableMtrrCover& cover, std::vector<TypedSpan>& spans) {
  const unsigned holeCount = static_cast<unsigned>(std::popcount(cover.holes));
  // The test for 63 comes first because shifting a 64-bit one by 64 or more is undefined. With a
  // limit of 4096 spans, 12 holes are still listed and 13 are not.
  if (holeCount > 0 && (holeCount >= 63 || (uint64_t{1} << holeCount) > MaxSpansPerPair)) {
    spans.push_back({cover.base, cover.base + cover.Reach(), std::nullopt});
    return;
  }
  // Every subset of the hole bits, in increasing order.
  uint64_t subset = 0;
  do {
    const uint64_t start = cover.base | subset;
    spans.push_back({start, start + cover.block, cover.type});
    // Subtracting the mask and masking again steps to the next subset: holes 0x28 give 0, 0x08,
    // 0x20, 0x28 and then 0, which ends the loop. Without holes the body runs once, for the single
    // block.
    subset = (subset - cover.holes) & cover.holes;
  } while (subset != 0);
}

// The order of the tests matters: uncacheable is looked for before nullopt, so it wins even where
// a scattered pair may reach.
std::optional<uint32_t> Resolve(const std::vector<std::optional<uint32_t>>& matching, uint32_t defaultType) {
  if (matching.empty()) return defaultType;
  if (std::find(matching.begin(), matching.end(), std::optional<uint32_t>(Uncacheable)) != matching.end())
    return Uncacheable;
  if (std::find(matching.begin(), matching.end(), std::nullopt) != matching.end()) return std::nullopt;
  if (std::all_of(matching.begin(), matching.end(), [&](const auto& t) { return t == matching.front(); }))
    return matching.front();
  if (std::all_of(matching.begin(), matching.end(), [](const auto& t) { return t == WriteThrough || t == WriteBack; }))
    return WriteThrough;
  return std::nullopt;
}

}  // namespace

std::vector<CacheMapRange> DecodeCacheMap(const MtrrRegisterState& registers) {
  const uint64_t top = uint64_t{1} << registers.width;
  std::vector<CacheMapRange> map;
  if ((registers.defaultType & MtrrDefaultEnable) == 0) {
    Append(map, 0, top, Uncacheable);
    return map;
  }

  // With fewer than 20 address bits the space ends inside the first megabyte: the fixed ranges
  // are cut at its top, and the variable part starts there.
  uint64_t start = 0;
  if ((registers.defaultType & MtrrDefaultFixedEnable) != 0 && (registers.capability & MtrrCapabilityFixed) != 0) {
    for (size_t i = 0; i < FixedMtrrRows.size(); ++i)
      for (unsigned unit = 0; unit < FixedMtrrUnitsPerRegister; ++unit) {
        // Row i describes register i, whose lowest byte holds the type of the lowest unit.
        const uint64_t base = FixedMtrrRows[i].first + uint64_t{unit} * FixedMtrrRows[i].unit;
        Append(map, std::min(base, top), std::min(base + FixedMtrrRows[i].unit, top),
               static_cast<uint32_t>((registers.fixed[i] >> (8 * unit)) & 0xFF));
      }
    start = std::min(FixedLimit, top);
  }

  std::vector<TypedSpan> spans;
  for (const auto& pair : registers.variable)
    if (const auto cover = DecodeVariableMtrr(pair, registers.width)) PairSpans(*cover, spans);

  // No span starts or ends between two neighbouring points, so testing the lower point settles the
  // whole piece. With the fixed ranges off, width 36, default UC, WB on 0 to 0x80000000 and UC on
  // 0x70000000 to 0x80000000, the result is WB below 0x70000000 and one merged UC range above.
  std::vector<uint64_t> points{start, top};
  for (const TypedSpan& span : spans) {
    points.push_back(std::clamp(span.base, start, top));
    points.push_back(std::clamp(span.end, start, top));
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());

  const auto defaultType = static_cast<uint32_t>(registers.defaultType & MtrrDefaultType);
  std::vector<std::optional<uint32_t>> matching;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    matching.clear();
    for (const TypedSpan& span : spans)
      if (span.base <= points[i] && points[i] < span.end) matching.push_back(span.type);
    Append(map, points[i], points[i + 1], Resolve(matching, defaultType));
  }
  return map;
}

std::vector<CacheMapRange> CaptureCacheMap(const Machine& machine) {
  const auto& writes = machine.Msrs().Writes();
  // The log only decides whether there is a map; the types come from the registers as they stand
  // now.
  const bool wrote = std::any_of(writes.begin(), writes.end(), [](const MsrWrite& write) { return IsMtrrMsr(write.index); });
  return wrote ? DecodeCacheMap(ReadMtrrRegisters(machine)) : std::vector<CacheMapRange>{};
}

}  // namespace platform
