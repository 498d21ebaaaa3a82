#include "module/cache/mtrr_graph.h"

template <typename Cost>
void ShortestPath(const MtrrGraph<Cost>& graph, UINTN start, UINTN stop, bool includeOptional) {
  MtrrVertex* const v = graph.Vertices;
  for (UINTN i = start; i <= stop; ++i) {
    v[i].Visited = 0;
    uint32_t weight = StepCost(graph, start, i);
    if (weight != NoStep<Cost> && includeOptional) weight += OptionalCost(graph, start, i);
    PathWeight<Cost>(v[i]) = static_cast<Cost>(weight);
  }

  UINTN minIndex = start;
  uint32_t minWeight = 0;
  while (!v[stop].Visited) {
    // Only the steps forward from minIndex are edges: below the diagonal the matrix holds the
    // optional counts, and a vertex given a predecessor above it could not be walked back to start.
    for (UINTN i = minIndex + 1; i <= stop; ++i) {
      if (v[i].Visited) continue;
      const uint32_t step = StepCost(graph, minIndex, i);
      if (step == NoStep<Cost>) continue;
      const uint32_t optional = includeOptional ? OptionalCost(graph, minIndex, i) : 0;
      // An equal cost moves the predecessor too: the first pass gives every directly reachable
      // vertex its Previous this way, and on a tie the step relaxed last is the finer one, which
      // needs no covering MTRR of the default type.
      if (minWeight + step + optional <= PathWeight<Cost>(v[i])) {
        PathWeight<Cost>(v[i]) = static_cast<Cost>(minWeight + step + optional);
        v[i].Previous = static_cast<uint16_t>(minIndex);
      }
    }

    minIndex = graph.VertexCount;
    minWeight = NoStep<Cost>;
    for (UINTN i = start + 1; i <= stop; ++i) {
      if (!v[i].Visited && PathWeight<Cost>(v[i]) < minWeight) {
        minIndex = i;
        minWeight = PathWeight<Cost>(v[i]);
      }
    }
    // Every vertex is one step of cost 0 or 1 from its predecessor, so this only guards the index.
    if (minIndex == graph.VertexCount) return;
    v[minIndex].Visited = 1;
  }
}

template void ShortestPath<NarrowCost>(const MtrrGraph<NarrowCost>&, UINTN, UINTN, bool);
template void ShortestPath<WideCost>(const MtrrGraph<WideCost>&, UINTN, UINTN, bool);
