// The least number of variable MTRRs that give a small map its types: an exhaustive search over
// every placement of MTRRs, made fast by the shape of the candidates. Naturally aligned
// power-of-two blocks are the nodes of a binary tree over the address space, and the type of an
// address depends only on which types cover it, so the search runs bottom-up over the tree with
// "types covering this node from above" as its state. Types absent from the map never help (an
// address they cover would need UC or WT on top, which alone would do), so only the map's own
// types are placed.
#pragma once

#include <cstdint>
#include <vector>

#include "effective_map.h"

namespace mtrr_check {

// Width at most 16 (the map is expanded address by address). Blocks are at most
// 2^largestBlockBits bytes: width - 1 is the largest the calculation uses, width allows one MTRR
// over the whole space.
unsigned LeastMtrrCount(const std::vector<Span>& map, unsigned width, uint32_t defaultType,
                        unsigned largestBlockBits);

}  // namespace mtrr_check
