// The file behind peisim sweep --resume: read when it exists, cut back to its whole lines, and
// appended to as results arrive, one write per line, so that at any moment it holds whole lines
// and at most one line cut short. Locked while the sweep runs, so that two sweeps never append
// to one file.
#pragma once

#include <string>
#include <vector>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_interaction.h"
#include "platform/sweep/sweep_share.h"

namespace peisim {

class SweepResumeFile {
 public:
  // Opens or creates path; header is the sweep's header line (platform::SweepFileHeaderLine),
  // planned the boots of its share. A file of another sweep, or one that cannot be read or
  // written, is refused naming --resume.
  SweepResumeFile(const std::string& path, const std::string& header, const platform::SweepShareBoots& planned);
  SweepResumeFile(const SweepResumeFile&) = delete;
  SweepResumeFile& operator=(const SweepResumeFile&) = delete;
  ~SweepResumeFile();

  // The boots the file already holds.
  const std::vector<platform::SweepResult>& Results() const { return results_; }
  // Of the pairs the file holds: those that differ from their single boots, and which it holds
  // (platform::SweepResumeLog).
  const std::vector<platform::SweepPairResult>& Pairs() const { return pairs_; }
  const std::vector<bool>& PairsHeld() const { return pairsHeld_; }
  void Append(const platform::SweepResult& result);
  void Append(const platform::SweepPairResult& result);
  // Puts what was written on disk, for a sweep that ends or is stopped.
  void Sync();

 private:
  void AppendLine(const std::string& line);

  std::string path_;
  int descriptor_ = -1;
  std::vector<platform::SweepResult> results_;
  std::vector<platform::SweepPairResult> pairs_;
  std::vector<bool> pairsHeld_;
};

}  // namespace peisim
