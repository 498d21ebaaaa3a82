// The share of a sweep that one run boots, so that a sweep too large for one machine can be spread
// over many (peisim sweep --shard K/N) and joined again (sweep_merge.h).
//
// Share K of N is every N-th boot of the plan, starting with its K-th: neighbouring offsets often
// take the same path through the module, so shares of every N-th boot cost about the same, where
// blocks of neighbours would not. The split depends on the plan alone, never on how many workers
// boot a share. In a sweep of pairs the pairs are split so; the single-byte boots are the yardstick
// each pair is measured against, so every share boots and keeps all of them (a few thousand boots
// beside millions of pairs).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sweep/sweep_plan.h"

namespace platform {

struct SweepShare {
  uint32_t index = 1;  // K, from 1
  uint32_t count = 1;  // N
  bool operator==(const SweepShare&) const = default;
};

// "K/N", as --shard takes it and a resume file's header keeps it.
std::string SweepShareText(const SweepShare& share);

// Whether the boot at this position of the plan's list (from 0) is one of the share's.
inline bool InShare(uint64_t position, const SweepShare& share) { return position % share.count == share.index - 1; }

// The most pairs one share may hold: their list is kept in memory while the share runs (16 bytes a
// pair), and at about half a millisecond a boot they are some five core-hours already.
inline constexpr uint64_t MaxSharePairs = uint64_t{1} << 25;

// The boots of one share of a plan, and the test whether a boot read back from a file is one of them.
class SweepShareBoots {
 public:
  // current: the variable's bytes, which hold the plan's offsets. listPairs false: Pairs() stays
  // empty, for a caller that only asks where a pair is.
  SweepShareBoots(const SweepPlan& plan, std::span<const uint8_t> current, const SweepShare& share,
                  bool listPairs = true);

  // In plan order: by offset, then value. In a sweep of pairs, every single-byte boot of the plan.
  const std::vector<SweepVariation>& Singles() const { return singles_; }
  // In plan order: by the first change's place among the singles, then the second's.
  const std::vector<SweepPair>& Pairs() const { return pairs_; }
  // Every pair the whole plan boots, over all shares.
  uint64_t AllPairs() const { return allPairs_; }
  // The pairs of this share. When they are more than MaxSharePairs, Pairs() is left empty: the
  // caller refuses the share, asking for more shares.
  uint64_t SharePairs() const;

  bool HasSingle(const SweepVariation& variation) const;
  bool HasPair(const SweepPair& pair) const;
  // The position of a pair in the whole plan's list of pairs; none for a pair the plan lacks.
  std::optional<uint64_t> PairPosition(const SweepPair& pair) const;
  // The place of one of the share's pairs in Pairs(); none for a pair of another share.
  std::optional<size_t> PairPlace(const SweepPair& pair) const;

 private:
  SweepShare share_;
  bool pairsPlanned_ = false;
  std::vector<SweepVariation> all_;        // every single of the plan
  std::map<SweepVariation, size_t> place_;  // index in all_
  std::vector<size_t> nextOffset_;          // per single: the index of the first single at a higher offset
  std::vector<uint64_t> rowStart_;          // per single: the position of its first pair
  std::vector<SweepVariation> singles_;
  std::vector<SweepPair> pairs_;
  uint64_t allPairs_ = 0;
};

}  // namespace platform
