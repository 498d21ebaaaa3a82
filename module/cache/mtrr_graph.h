// The graph the calculation searches for one block, laid out in the caller's scratch area: one
// vertex per boundary of the block's aligned pieces, then an n x n matrix of step costs.
//
// For vertices x < y, M(x, y) (the cell at x*n + y) is the number of MTRRs that describe
// [Vx, Vy) in one step, NoStep when there is no such step; O(x, y) (the cell at y*n + x) counts the
// MTRRs of the default type that the step would need if nothing below it supplied that type, which
// is the case inside the span of a covering MTRR.
//
// A cell is one byte while the block has at most 255 vertices: no step and no path then costs
// more than 254 MTRRs (each piece costs at most one, a covering MTRR stands for at least one
// piece of the lowest type), so every cost stays below the byte's NoStep. Larger blocks take
// two-byte cells, up to the 65535 vertices that the 16-bit Previous index can name.
#pragma once

#include <cstdint>
#include <limits>

#include "module/cache/cache_range.h"
#include "module/cache/mtrr_list.h"
#include "module/pi/efi_types.h"

struct MtrrVertex {
  uint64_t Address;
  uint64_t Alignment;  // largest block that may start here
  uint64_t Length;     // the piece that starts here
  uint8_t Type : 7;
  uint8_t Visited : 1;
  uint8_t Weight;       // path cost in a block of byte cells
  uint16_t Previous;
  uint16_t WideWeight;  // path cost in a block of two-byte cells
  uint16_t Reserved;
};
static_assert(sizeof(MtrrVertex) == 32, "each vertex takes 32 bytes of the scratch area");

using NarrowCost = uint8_t;
using WideCost = uint16_t;

template <typename Cost>
inline constexpr Cost NoStep = std::numeric_limits<Cost>::max();

// The most vertices a block may have with each cell width: every cost below NoStep.
template <typename Cost>
inline constexpr UINTN MaxVerticesFor = NoStep<Cost>;

template <typename Cost>
struct MtrrGraph {
  MtrrVertex* Vertices;
  Cost* Weights;
  UINTN VertexCount;
  const CacheRange* Ranges;  // the block's ranges
  UINTN RangeCount;
  CacheType DefaultType;
};

template <typename Cost>
inline Cost& StepCost(const MtrrGraph<Cost>& graph, UINTN x, UINTN y) {
  return graph.Weights[x * graph.VertexCount + y];
}
template <typename Cost>
inline Cost& OptionalCost(const MtrrGraph<Cost>& graph, UINTN x, UINTN y) {
  return graph.Weights[y * graph.VertexCount + x];
}

template <typename Cost>
inline Cost& PathWeight(MtrrVertex& vertex) {
  if constexpr (sizeof(Cost) == sizeof(NarrowCost)) {
    return vertex.Weight;
  } else {
    return vertex.WideWeight;
  }
}

// Least-cost path from start to stop over the forward steps; leaves each vertex's path weight and
// Previous behind. With includeOptional, the default-type MTRRs a step carries are paid for too.
template <typename Cost>
void ShortestPath(const MtrrGraph<Cost>& graph, UINTN start, UINTN stop, bool includeOptional);

// Describes [V start, V stop) as one MTRR of the lowest-precedence type in types with the memory
// of the other types laid on top. Without an output list it stores the cost of that description
// in M(start, stop) and O(start, stop); with one it appends the MTRRs laid on top (the caller
// appends the covering MTRR). Fails only with the first failed append.
template <typename Cost>
[[nodiscard]] EFI_STATUS SubtractivePath(const MtrrGraph<Cost>& graph, UINTN start, UINTN stop, CacheTypeSet types,
                                         uint32_t typeCount, const MtrrList* output);
