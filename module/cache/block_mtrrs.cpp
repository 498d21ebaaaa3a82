/*
 * Solves one block as a shortest path. The ranges are cut into aligned power-of-two pieces whose
 * starts become vertices, and a closing vertex marks the end. Single steps are priced first,
 * subtractive steps are built on those prices, and the cheapest path is then walked backwards to
 * append its MTRRs. The solver is instantiated for one-byte and two-byte costs, chosen by vertex
 * count before any cell is written.
 */
#include "module/cache/block_mtrrs.h"

#include "module/cache/alignment.h"
#include "module/cache/mtrr_graph.h"
#include "module/cache/range_types.h"

namespace {

// Lays the vertices into the scratch area as far as it has room and returns how many there are.
UINTN PlaceVertices(uint64_t topAlignment, const CacheRange* ranges, UINTN count, MtrrVertex* vertices,
                    UINTN room) {
  UINTN n = 0;
  for (UINTN r = 0; r < count; ++r) {
    uint64_t base = ranges[r].Base;
    uint64_t length = ranges[r].Length;
    while (length != 0) {
      const uint64_t alignment = BiggestAlignment(base, topAlignment);
      // A piece at 0x3000 of length 0x3000 is cut to 0x1000 by its alignment; the next, at 0x4000,
      // could be 0x4000 long but is cut to the 0x2000 left.
      const uint64_t size = alignment <= length ? alignment : LargestPowerOfTwoNotAbove(length);
      if (n < room) {
        vertices[n] = MtrrVertex{base, alignment, size, static_cast<uint8_t>(ranges[r].Type & 0x7F), 0, 0, 0, 0, 0};
      }
      // Counting goes on when the room is used up, so that the caller learns the full need from
      // one pass.
      ++n;
      base += size;
      length -= size;
    }
  }
  return n;
}

template <typename Cost>
void InitialiseWeights(const MtrrGraph<Cost>& graph) {
  const UINTN n = graph.VertexCount;
  for (UINTN row = 0; row < n; ++row) {
    // The lower triangle holds the optional costs, which add up from 0; above the diagonal a step
    // does not exist until it is priced.
    for (UINTN column = 0; column < n; ++column) graph.Weights[row * n + column] = column <= row ? 0 : NoStep<Cost>;
  }
  for (UINTN j = 0; j + 1 < n; ++j) {
    const bool isDefault = graph.Vertices[j].Type == graph.DefaultType;
    // A default-type piece needs no MTRR by itself, but under a covering MTRR it must be laid on
    // top, hence the optional cost of 1.
    StepCost(graph, j, j + 1) = isDefault ? 0 : 1;
    OptionalCost(graph, j, j + 1) = isDefault ? 1 : 0;
  }
}

// Weighs every subtractive step: two-type spans first, since a three-type span is solved on top of
// the two-type steps inside it.
template <typename Cost>
EFI_STATUS WeighSubtractiveSteps(const MtrrGraph<Cost>& graph) {
  const MtrrVertex* const v = graph.Vertices;
  const UINTN n = graph.VertexCount;
  for (uint32_t typeCount = 2; typeCount <= 3; ++typeCount) {
    for (UINTN start = 0; start < n; ++start) {
      for (UINTN stop = start + 2; stop < n; ++stop) {
        const uint64_t length = v[stop].Address - v[start].Address;
        // A covering MTRR must be naturally aligned, and the length only grows with stop, so no
        // later stop can fit either.
        if (length > v[start].Alignment) break;
        if (StepCost(graph, start, stop) != NoStep<Cost> || !IsPowerOfTwo(length)) continue;
        CacheTypeSet set = 0;
        const uint32_t found = CountTypes(graph.Ranges, graph.RangeCount, v[start].Address, length, &set);
        if (found == typeCount) {
          const EFI_STATUS status = SubtractivePath(graph, start, stop, set, typeCount, nullptr);
          if (EFI_ERROR(status)) return status;
        } else if (typeCount == 2) {
          // A span never loses types as stop moves on, so past two types no later stop returns to
          // two.
          break;
        }
      }
    }
  }
  return EFI_SUCCESS;
}

template <typename Cost>
EFI_STATUS EmitPath(const MtrrGraph<Cost>& graph, const MtrrList& output) {
  const MtrrVertex* const v = graph.Vertices;
  for (UINTN stop = graph.VertexCount - 1; stop != 0;) {
    const UINTN start = v[stop].Previous;
    if (start >= stop) break;  // cannot happen after a complete search; keeps the walk finite
    const uint64_t base = v[start].Address;
    const uint64_t length = v[stop].Address - base;
    uint32_t typeCount = 0;
    CacheTypeSet set = 0;
    bool counted = false;
    if (StepCost(graph, start, stop) != 0) {
      typeCount = CountTypes(graph.Ranges, graph.RangeCount, base, length, &set);
      counted = true;
      const EFI_STATUS status = AppendVariableMtrr(output, base, length, LowestPrecedenceType(set));
      if (EFI_ERROR(status)) return status;
    }
    // A step over several pieces is subtractive: its covering MTRR is in the list, and the MTRRs
    // laid on top follow here.
    if (start != stop - 1) {
      if (!counted) typeCount = CountTypes(graph.Ranges, graph.RangeCount, base, length, &set);
      const EFI_STATUS status = SubtractivePath(graph, start, stop, set, typeCount, &output);
      if (EFI_ERROR(status)) return status;
    }
    stop = start;
  }
  return EFI_SUCCESS;
}

template <typename Cost>
EFI_STATUS SolveBlock(CacheType defaultType, const CacheRange* ranges, UINTN count, void* scratch, UINTN n,
                      const MtrrList& output) {
  auto* const vertices = static_cast<MtrrVertex*>(scratch);
  // The closing vertex is written only now, when the scratch area is known to hold all n vertices.
  vertices[n - 1] = MtrrVertex{CacheRangeEnd(ranges[count - 1]), 0, 0, 0, 0, 0, 0, 0, 0};
  const MtrrGraph<Cost> graph{vertices, reinterpret_cast<Cost*>(static_cast<uint8_t*>(scratch) + n * MtrrVertexBytes),
                              n, ranges, count, defaultType};
  InitialiseWeights(graph);

  const EFI_STATUS status = WeighSubtractiveSteps(graph);
  if (EFI_ERROR(status)) return status;

  // Nothing covers the block as a whole, so default-type pieces are free on this path.
  ShortestPath(graph, 0, n - 1, false);
  return EmitPath(graph, output);
}

}  // namespace

uint64_t BlockScratchNeed(uint64_t n) {
  // 255 vertices need 8160 + 65025 bytes; 256 need 8192 + 131072, as the cells double in width.
  const uint64_t cellBytes = n <= MaxVerticesFor<NarrowCost> ? sizeof(NarrowCost) : sizeof(WideCost);
  return n * MtrrVertexBytes + n * n * cellBytes;
}

EFI_STATUS ComputeBlockMtrrs(CacheType defaultType, uint64_t topAlignment, const CacheRange* ranges, UINTN count,
                             void* scratch, UINTN* need, const MtrrList& output) {
  const UINTN room = *need / MtrrVertexBytes;
  const UINTN n = PlaceVertices(topAlignment, ranges, count, static_cast<MtrrVertex*>(scratch), room) + 1;

  // Bounding n first keeps the 64-bit sum from wrapping; at 65535 vertices it is about 8 GiB, more
  // than a 32-bit UINTN holds.
  if (n > MaxVerticesFor<WideCost>) return EFI_OUT_OF_RESOURCES;
  const uint64_t blockNeed = BlockScratchNeed(n);
  if (blockNeed > static_cast<UINTN>(~UINTN{0})) return EFI_OUT_OF_RESOURCES;
  if (*need < blockNeed) {
    *need = static_cast<UINTN>(blockNeed);
    return EFI_BUFFER_TOO_SMALL;
  }
  return n <= MaxVerticesFor<NarrowCost> ? SolveBlock<NarrowCost>(defaultType, ranges, count, scratch, n, output)
                                         : SolveBlock<WideCost>(defaultType, ranges, count, scratch, n, output);
}
