#include "platform/sweep/sweep_pair_booter.h"

namespace platform {

SweepPairBooter::SweepPairBooter(BoardDescription board, std::string variable, const ModuleImage& module,
                                 const BootReport& base, std::map<SweepVariation, SweepResult> singles)
    : board_(std::move(board)), variable_(std::move(variable)), module_(module), base_(base), singles_(std::move(singles)) {}

SweepBooter& SweepPairBooter::BooterFor(const SweepVariation& first) {
  if (booter_ && booterFirst_ == first) return *booter_;
  booter_.reset();
  BoardDescription changed = board_;
  changed.FindVariable(variable_)->bytes.at(first.offset) = first.value;
  // The unchanged board's report stays the base, so that the pair's boot is compared with it as
  // each single boot is.
  booter_ = std::make_unique<SweepBooter>(std::move(changed), variable_, module_, base_);
  booterFirst_ = first;
  return *booter_;
}

SweepPairResult SweepPairBooter::Run(const SweepPair& pair) {
  const SweepResult joint = BooterFor(pair.first).Run(pair.second);
  return PairResultOf(pair, singles_.at(pair.first), singles_.at(pair.second), joint);
}

SweepPairResult SweepPairBooter::Failed(const SweepPair& pair, const std::string& why) const {
  return PairResultOf(pair, singles_.at(pair.first), singles_.at(pair.second), {pair.second, why, {}});
}

}  // namespace platform
