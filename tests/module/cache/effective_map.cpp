/*
 * Works out which memory type a set of MTRRs gives each address and checks the result against a
 * required map. CompareWithMap cuts the address space at the start and end of each span, asks
 * ResolveOverlap for the type of each piece, and returns a message at the first mismatch.
 * PairToSpan turns raw register pairs into such spans, and CheckBlockShapes tests their size and
 * alignment separately.
 */
#include "effective_map.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace mtrr_check {

namespace {

constexpr uint32_t UC = 0, WT = 4, WB = 6;

std::string Hex(uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string TypeText(std::optional<uint32_t> type) { return type ? std::to_string(*type) : "undefined"; }

}  // namespace

std::optional<uint32_t> ResolveOverlap(const std::vector<uint32_t>& matching, uint32_t defaultType) {
  if (matching.empty()) return defaultType;
  if (std::find(matching.begin(), matching.end(), UC) != matching.end()) return UC;
  if (std::all_of(matching.begin(), matching.end(), [&](uint32_t t) { return t == matching[0]; })) return matching[0];
  // Reached only when the types differ and none is UC, so WT and WB are both present here.
  if (std::all_of(matching.begin(), matching.end(), [](uint32_t t) { return t == WT || t == WB; })) return WT;
  return std::nullopt;
}

std::string CompareWithMap(const std::vector<Span>& mtrrs, uint32_t defaultType, const std::vector<Span>& map) {
  std::vector<uint64_t> points;
  for (const Span& s : map) {
    points.push_back(s.base);
    points.push_back(s.base + s.length);
  }
  for (const Span& m : mtrrs) {
    if (m.length == 0) return "MTRR at " + Hex(m.base) + " has no length";
    points.push_back(m.base);
    points.push_back(m.base + m.length);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());

  // The map must be sorted and without gaps: its last span gives the end, and region only moves
  // forward. An empty map gives 0, so map[region] is never indexed.
  const uint64_t mapEnd = map.empty() ? 0 : map.back().base + map.back().length;
  size_t region = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    // No span starts or ends between two neighbouring points, so the type at the first address
    // holds for the whole piece.
    const uint64_t at = points[i];
    if (at >= mapEnd) {
      // Beyond the map nothing is required, but an MTRR there reaches outside the address space.
      for (const Span& m : mtrrs) {
        if (m.base <= at && at < m.base + m.length) return "MTRR at " + Hex(m.base) + " reaches past the map";
      }
      continue;
    }
    while (region < map.size() && map[region].base + map[region].length <= at) ++region;
    std::vector<uint32_t> matching;
    for (const Span& m : mtrrs) {
      if (m.base <= at && at < m.base + m.length) matching.push_back(m.type);
    }
    const std::optional<uint32_t> got = ResolveOverlap(matching, defaultType);
    // An undefined overlap is nullopt, which equals no number, so it always counts as a mismatch.
    if (got != map[region].type) {
      return "at " + Hex(at) + " wanted " + std::to_string(map[region].type) + " got " + TypeText(got) + " from " +
             std::to_string(matching.size()) + " MTRRs";
    }
  }
  return {};
}

std::string CheckBlockShapes(const std::vector<Span>& mtrrs, uint64_t topAlignment) {
  for (const Span& m : mtrrs) {
    // A length of 0 has no single bit and is rejected here too.
    if (!std::has_single_bit(m.length) || m.length > topAlignment || (m.base & (m.length - 1)) != 0) {
      return "MTRR [" + Hex(m.base) + ", +" + Hex(m.length) + ") is not an aligned power-of-two block";
    }
  }
  return {};
}

std::optional<Span> PairToSpan(uint64_t base, uint64_t mask, unsigned width) {
  if ((mask & 0x800) == 0) return std::nullopt;
  // The width must stay below 64, or the shift is undefined.
  const uint64_t addressBits = ((1ull << width) - 1) & ~0xFFFull;
  const uint64_t maskBits = mask & addressBits;
  // The range bits are the low clear bits of the mask; above them every address bit must be set.
  const uint64_t length = (~maskBits & addressBits & (maskBits - 1)) + 0x1000;
  // With width 39 and mask 0x7FFF800800 the length is 0x800000, and OR-ing in 0x7FFFFF fills all
  // 39 bits. A hole higher in the mask would stay clear and fail the comparison.
  const bool contiguous = (maskBits | (length - 1)) == ((1ull << width) - 1);
  return Span{base & addressBits, contiguous ? length : 0, static_cast<uint32_t>(base & 0xFF)};
}

}  // namespace mtrr_check
