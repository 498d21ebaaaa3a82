#include "platform/sweep/sweep_share.h"

#include <fmt/format.h>

namespace platform {

std::string SweepShareText(const SweepShare& share) { return fmt::format("{}/{}", share.index, share.count); }

SweepShareBoots::SweepShareBoots(const SweepPlan& plan, std::span<const uint8_t> current, const SweepShare& share,
                                 bool listPairs)
    : share_(share), pairsPlanned_(plan.pairs), all_(PlanVariations(plan, current)) {
  for (size_t i = 0; i < all_.size(); ++i) place_.emplace(all_[i], i);
  if (!plan.pairs) {
    for (size_t i = 0; i < all_.size(); ++i)
      if (InShare(i, share)) singles_.push_back(all_[i]);
    return;
  }
  singles_ = all_;
  // The singles come by offset, so the pairs of single i are those with the singles from the
  // first at a higher offset to the last.
  nextOffset_.resize(all_.size());
  for (size_t i = all_.size(); i-- > 0;)
    nextOffset_[i] = i + 1 < all_.size() && all_[i + 1].offset == all_[i].offset ? nextOffset_[i + 1] : i + 1;
  rowStart_.resize(all_.size());
  for (size_t i = 0; i < all_.size(); ++i) {
    rowStart_[i] = allPairs_;
    allPairs_ += all_.size() - nextOffset_[i];
  }
  if (!listPairs || SharePairs() > MaxSharePairs) return;
  pairs_.reserve(SharePairs());
  // Straight to the share's positions in each row, so that a share costs its own pairs only.
  const uint64_t rest = share.index - 1;
  for (size_t i = 0; i < all_.size(); ++i) {
    const uint64_t start = rowStart_[i];
    const uint64_t end = start + (all_.size() - nextOffset_[i]);
    for (uint64_t at = start + (rest + share.count - start % share.count) % share.count; at < end; at += share.count)
      pairs_.push_back({all_[i], all_[nextOffset_[i] + (at - start)]});
  }
}

uint64_t SweepShareBoots::SharePairs() const {
  return allPairs_ / share_.count + (allPairs_ % share_.count > share_.index - 1 ? 1 : 0);
}

bool SweepShareBoots::HasSingle(const SweepVariation& variation) const {
  const auto found = place_.find(variation);
  return found != place_.end() && (pairsPlanned_ || InShare(found->second, share_));
}

std::optional<uint64_t> SweepShareBoots::PairPosition(const SweepPair& pair) const {
  if (!pairsPlanned_) return std::nullopt;
  const auto first = place_.find(pair.first);
  const auto second = place_.find(pair.second);
  if (first == place_.end() || second == place_.end() || second->second < nextOffset_[first->second]) return std::nullopt;
  return rowStart_[first->second] + (second->second - nextOffset_[first->second]);
}

bool SweepShareBoots::HasPair(const SweepPair& pair) const { return PairPlace(pair).has_value(); }

}  // namespace platform

namespace platform {

std::optional<size_t> SweepShareBoots::PairPlace(const SweepPair& pair) const {
  const std::optional<uint64_t> position = PairPosition(pair);
  if (!position || !InShare(*position, share_)) return std::nullopt;
  return static_cast<size_t>(*position / share_.count);
}

}  // namespace platform
