#include "platform/report/model/cache_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "platform/machine/machine.h"

namespace platform {
namespace {

constexpr uint32_t CapabilityMsr = 0xFE;
constexpr uint32_t DefaultTypeMsr = 0x2FF;
constexpr uint32_t VariableBaseMsr = 0x200;
constexpr uint32_t MaxVariablePairs = 32;

constexpr uint64_t CapabilityCountMask = 0xFF;
constexpr uint64_t CapabilityFixed = 1u << 8;
constexpr uint64_t DefaultTypeMask = 0x7;
constexpr uint64_t DefaultFixedEnable = 1u << 10;
constexpr uint64_t DefaultEnable = 1u << 11;
constexpr uint64_t PairValid = 1u << 11;
constexpr uint64_t PairTypeMask = 0xFF;
constexpr uint64_t PageMask = 0xFFF;

constexpr uint32_t Uncacheable = 0;
constexpr uint32_t WriteThrough = 4;
constexpr uint32_t WriteBack = 6;

constexpr uint64_t FixedLimit = 0x100000;

struct TypedSpan {
  uint64_t base;
  uint64_t end;
  std::optional<uint32_t> type;  // nullopt: a pair too scattered to list, undefined wherever it may reach
};

constexpr uint32_t CpuidHighestExtended = 0x80000000;
constexpr uint32_t CpuidAddressSizes = 0x80000008;
constexpr unsigned LegacyWidth = 36;
constexpr unsigned ArchitecturalWidth = 52;  // no processor has more physical address bits

unsigned PhysicalWidth(const Machine& machine) {
  const CpuidTable& cpuid = machine.CpuidLeaves();
  if (cpuid.Execute(CpuidHighestExtended).eax < CpuidAddressSizes) return LegacyWidth;
  const unsigned width = cpuid.Execute(CpuidAddressSizes).eax & 0xFF;
  if (width == 0) return LegacyWidth;
  return std::min(width, ArchitecturalWidth);
}

void Append(std::vector<CacheMapRange>& map, uint64_t base, uint64_t end, std::optional<uint32_t> type) {
  if (base == end) return;
  if (!map.empty() && map.back().end == base && map.back().type == type) {
    map.back().end = end;
    return;
  }
  map.push_back({base, end, type});
}

// The addresses a pair matches: A with (A & mask) == (base & mask) over the address bits. The
// zero bits below the lowest set mask bit make one naturally aligned block; every zero bit above
// it (a hole) doubles the number of blocks.
void PairSpans(const MtrrRegisterState::Pair& pair, unsigned width, std::vector<TypedSpan>& spans) {
  const uint64_t addressBits = ((uint64_t{1} << width) - 1) & ~PageMask;
  const uint64_t mask = pair.mask & addressBits;
  const uint64_t base = pair.base & mask;
  const auto type = static_cast<uint32_t>(pair.base & PairTypeMask);
  const uint64_t top = uint64_t{1} << width;
  if (mask == 0) {
    spans.push_back({0, top, type});
    return;
  }
  const uint64_t block = mask & (~mask + 1);
  const uint64_t holes = ~mask & addressBits & ~(block - 1);
  const unsigned holeCount = static_cast<unsigned>(std::popcount(holes));
  if (holeCount > 0 && (holeCount >= 63 || (uint64_t{1} << holeCount) > MaxSpansPerPair)) {
    const uint64_t highestEnd = (base | holes) + block;
    spans.push_back({base, highestEnd, std::nullopt});
    return;
  }
  // Every subset of the hole bits, in increasing address order.
  uint64_t subset = 0;
  do {
    const uint64_t start = base | subset;
    spans.push_back({start, start + block, type});
    subset = (subset - holes) & holes;
  } while (subset != 0);
}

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

bool IsMtrrMsr(uint32_t index) {
  if (index == DefaultTypeMsr) return true;
  if (index >= VariableBaseMsr && index < VariableBaseMsr + 2 * MaxVariablePairs) return true;
  return std::any_of(FixedMtrrRows.begin(), FixedMtrrRows.end(), [&](const FixedMtrrRow& row) { return row.msr == index; });
}

MtrrRegisterState ReadMtrrRegisters(const Machine& machine) {
  MtrrRegisterState state;
  state.width = PhysicalWidth(machine);
  state.capability = machine.Msr(CapabilityMsr).value_or(0);
  state.defaultType = machine.Msr(DefaultTypeMsr).value_or(0);
  for (size_t i = 0; i < FixedMtrrRows.size(); ++i) state.fixed[i] = machine.Msr(FixedMtrrRows[i].msr).value_or(0);
  const auto reported = static_cast<uint32_t>(state.capability & CapabilityCountMask);
  const uint32_t count = std::min(reported, MaxVariablePairs);
  for (uint32_t i = 0; i < count; ++i)
    state.variable.push_back(
        {machine.Msr(VariableBaseMsr + 2 * i).value_or(0), machine.Msr(VariableBaseMsr + 2 * i + 1).value_or(0)});
  return state;
}

std::vector<CacheMapRange> DecodeCacheMap(const MtrrRegisterState& registers) {
  const uint64_t top = uint64_t{1} << registers.width;
  std::vector<CacheMapRange> map;
  if ((registers.defaultType & DefaultEnable) == 0) {
    Append(map, 0, top, Uncacheable);
    return map;
  }

  // With fewer than 20 address bits the space ends inside the first megabyte: the fixed ranges
  // are cut at its top, and the variable part starts there.
  uint64_t start = 0;
  if ((registers.defaultType & DefaultFixedEnable) != 0 && (registers.capability & CapabilityFixed) != 0) {
    for (size_t i = 0; i < FixedMtrrRows.size(); ++i)
      for (unsigned unit = 0; unit < 8; ++unit) {
        const uint64_t base = FixedMtrrRows[i].first + uint64_t{unit} * FixedMtrrRows[i].unit;
        Append(map, std::min(base, top), std::min(base + FixedMtrrRows[i].unit, top),
               static_cast<uint32_t>((registers.fixed[i] >> (8 * unit)) & 0xFF));
      }
    start = std::min(FixedLimit, top);
  }

  std::vector<TypedSpan> spans;
  for (const auto& pair : registers.variable)
    if ((pair.mask & PairValid) != 0) PairSpans(pair, registers.width, spans);

  std::vector<uint64_t> points{start, top};
  for (const TypedSpan& span : spans) {
    points.push_back(std::clamp(span.base, start, top));
    points.push_back(std::clamp(span.end, start, top));
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());

  const auto defaultType = static_cast<uint32_t>(registers.defaultType & DefaultTypeMask);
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
  const bool wrote = std::any_of(writes.begin(), writes.end(), [](const MsrWrite& write) { return IsMtrrMsr(write.index); });
  return wrote ? DecodeCacheMap(ReadMtrrRegisters(machine)) : std::vector<CacheMapRange>{};
}

}  // namespace platform
