#include "module/cache/mtrr_graph.h"
#include "module/cache/range_types.h"

namespace {

template <typename Cost>
UINTN FindVertex(const MtrrGraph<Cost>& graph, UINTN from, UINTN to, uint64_t address) {
  UINTN i = from;
  while (i < to && graph.Vertices[i].Address != address) ++i;
  return i;
}

// One run of higher-precedence memory [subStart, subStop) inside the covered span.
template <typename Cost>
EFI_STATUS DescribeRun(const MtrrGraph<Cost>& graph, UINTN start, UINTN stop, UINTN subStart, UINTN subStop,
                       CacheTypeSet high, uint32_t typeCount, const MtrrList* output) {
  const MtrrVertex* const v = graph.Vertices;
  if (typeCount == 2 || subStop == subStart + 1) {
    // A single type on top: its pieces are already the fewest aligned blocks.
    if (output == nullptr) {
      StepCost(graph, start, stop) = static_cast<Cost>(StepCost(graph, start, stop) + (subStop - subStart));
      return EFI_SUCCESS;
    }
    for (UINTN i = subStart; i < subStop; ++i) {
      const EFI_STATUS status = AppendVariableMtrr(*output, v[i].Address, v[i].Length, v[i].Type);
      if (EFI_ERROR(status)) return status;
    }
    return EFI_SUCCESS;
  }

  // Two types on top (UC and WT over WB): the run is a small problem of its own. Everything in it
  // lies over the covering MTRR, so default-type pieces must be described too.
  ShortestPath(graph, subStart, subStop, true);
  if (output == nullptr) {
    StepCost(graph, start, stop) =
        static_cast<Cost>(StepCost(graph, start, stop) + PathWeight<Cost>(graph.Vertices[subStop]));
    return EFI_SUCCESS;
  }
  const uint32_t lowHigh = LowestPrecedenceType(high);
  for (UINTN cur = subStop; cur > subStart;) {
    const UINTN pre = v[cur].Previous;
    if (pre >= cur) break;  // cannot happen after a complete search; keeps the walk finite
    if (StepCost(graph, pre, cur) + OptionalCost(graph, pre, cur) != 0) {
      const uint32_t type = pre != cur - 1 ? lowHigh : v[pre].Type;
      const EFI_STATUS status = AppendVariableMtrr(*output, v[pre].Address, v[cur].Address - v[pre].Address, type);
      if (EFI_ERROR(status)) return status;
    }
    if (pre != cur - 1) {
      const EFI_STATUS status = SubtractivePath(graph, pre, cur, high, 2, output);
      if (EFI_ERROR(status)) return status;
    }
    cur = pre;
  }
  return EFI_SUCCESS;
}

}  // namespace

template <typename Cost>
EFI_STATUS SubtractivePath(const MtrrGraph<Cost>& graph, UINTN start, UINTN stop, CacheTypeSet types, uint32_t typeCount,
                           const MtrrList* output) {
  uint64_t base = graph.Vertices[start].Address;
  uint64_t length = graph.Vertices[stop].Address - base;
  const uint32_t low = LowestPrecedenceType(types);
  const CacheTypeSet high = static_cast<CacheTypeSet>(types & ~CacheTypeBit(low));

  if (output == nullptr) {
    // The covering MTRR is free when its type is the default: the default already supplies it.
    StepCost(graph, start, stop) = low != graph.DefaultType ? 1 : 0;
    OptionalCost(graph, start, stop) = low == graph.DefaultType ? 1 : 0;
  }

  constexpr uint64_t None = ~uint64_t{0};
  uint64_t highBase = None;
  uint64_t highLength = 0;
  for (UINTN i = 0; i < graph.RangeCount && length != 0; ++i) {
    const CacheRange& range = graph.Ranges[i];
    const uint64_t end = CacheRangeEnd(range);
    if (base < range.Base || base >= end) continue;

    const uint64_t sub = base + length > end ? end - base : length;
    if (CacheTypeInSet(high, range.Type)) {
      if (highBase == None) highBase = base;
      highLength += sub;
    }
    base += sub;
    length -= sub;
    if (highLength == 0) continue;

    if (range.Type == low || length == 0) {
      const UINTN subStart = FindVertex(graph, start, stop, highBase);
      const UINTN subStop = FindVertex(graph, subStart, stop, highBase + highLength);
      const EFI_STATUS status = DescribeRun(graph, start, stop, subStart, subStop, high, typeCount, output);
      if (EFI_ERROR(status)) return status;
      highBase = None;
      highLength = 0;
    }
  }
  return EFI_SUCCESS;
}

template EFI_STATUS SubtractivePath<NarrowCost>(const MtrrGraph<NarrowCost>&, UINTN, UINTN, CacheTypeSet, uint32_t,
                                                const MtrrList*);
template EFI_STATUS SubtractivePath<WideCost>(const MtrrGraph<WideCost>&, UINTN, UINTN, CacheTypeSet, uint32_t,
                                              const MtrrList*);
