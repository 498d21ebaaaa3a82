// The resume file of a sweep: a header line naming the sweep (variable, offsets, values and the
// board's digest), then one result line per boot (sweep_record.h), in the order the boots ended.
// A sweep that is stopped, or killed, leaves at most its last line cut short; reading drops that
// line, so its boot runs again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_plan.h"

namespace platform {

// The header line, with its newline.
std::string SweepResumeHeader(const SweepPlan& plan, const std::string& boardDigest);

struct SweepResumeLog {
  // The bytes of the file worth keeping: the header and every whole result line. Anything after
  // them (a line cut short) is to be cut off before results are appended.
  size_t keptBytes = 0;
  bool hasHeader = false;  // false: an empty file, or a header cut short; write the header anew
  std::vector<SweepResult> results;  // each boot once, in file order
};

// Reads a resume file's text for the sweep whose header is `header`. A file of another sweep, or
// one with a damaged line before its last, or a result outside the sweep, is refused: an
// InputError naming `option`, `path` and the line.
SweepResumeLog ReadSweepResumeLog(std::string_view text, const std::string& header,
                                  const std::vector<SweepVariation>& planned, const std::string& option,
                                  const std::string& path);

}  // namespace platform
