// The graph the calculation searches for one block, laid out in the caller's scratch area: one
// vertex per boundary of the block's aligned pieces, then an n x n byte matrix of step costs.
//
// For vertices x < y, M(x, y) (the byte at x*n + y) is the number of MTRRs that describe
// [Vx, Vy) in one step, 255 when there is no such step; O(x, y) (the byte at y*n + x) counts the
// MTRRs of the default type that the step would need if nothing below it supplied that type, which
// is the case inside the span of a covering MTRR.
#pragma once

#include "module/cache/cache_range.h"
#include "module/cache/mtrr_list.h"
#include "module/pi/efi_types.h"

struct MtrrVertex {
  uint64_t Address;
  uint64_t Alignment;  // largest block that may start here
  uint64_t Length;     // the piece that starts here
  uint8_t Type : 7;
  uint8_t Visited : 1;
  uint8_t Weight;
  uint16_t Previous;
  uint32_t Reserved;
};
static_assert(sizeof(MtrrVertex) == 32, "each vertex takes 32 bytes of the scratch area");

inline constexpr uint8_t NoStep = 255;

struct MtrrGraph {
  MtrrVertex* Vertices;
  uint8_t* Weights;
  UINTN VertexCount;
  const CacheRange* Ranges;  // the block's ranges
  UINTN RangeCount;
  CacheType DefaultType;
};

inline uint8_t& StepCost(const MtrrGraph& graph, UINTN x, UINTN y) { return graph.Weights[x * graph.VertexCount + y]; }
inline uint8_t& OptionalCost(const MtrrGraph& graph, UINTN x, UINTN y) {
  return graph.Weights[y * graph.VertexCount + x];
}

// Least-cost path from start to stop over the forward steps; leaves each vertex's Weight and
// Previous behind. With includeOptional, the default-type MTRRs a step carries are paid for too.
void ShortestPath(const MtrrGraph& graph, UINTN start, UINTN stop, bool includeOptional);

// Describes [V start, V stop) as one MTRR of the lowest-precedence type in types with the memory
// of the other types laid on top. Without an output list it stores the cost of that description
// in M(start, stop) and O(start, stop); with one it appends the MTRRs laid on top (the caller
// appends the covering MTRR). Fails only with the first failed append.
[[nodiscard]] EFI_STATUS SubtractivePath(const MtrrGraph& graph, UINTN start, UINTN stop, CacheTypeSet types,
                                         uint32_t typeCount, const MtrrList* output);
