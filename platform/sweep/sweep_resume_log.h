// The resume file of a sweep: a header line naming the sweep (the plan, the share, the program's
// build, the board's digest and the swept bytes' own values), then one result line per boot
// (sweep_record.h), in the order the boots ended. A sweep that is stopped, or killed, leaves at
// most its last line cut short; reading drops that line, so its boot runs again.
//
// The same file is what a shard (peisim sweep --shard) hands to peisim sweep merge: its header
// holds everything the report needs beyond the boots, so the merge boots nothing.
//
// Format 2 (this one) added the share, the build apart from the board's digest and the own
// values; a file of format 1 is refused, saying so: the build of the program that wrote it was
// only inside its digest, so its boots could never be shown to be this program's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_interaction.h"
#include "platform/sweep/sweep_plan.h"
#include "platform/sweep/sweep_share.h"

namespace platform {

struct SweepFileHeader {
  SweepPlan plan;
  SweepShare share;
  std::string build;  // the program that booted: "peisim VERSION build ID"
  std::string board;  // SweepBoardDigest
  std::vector<uint8_t> own;  // the variable's bytes at plan.first to plan.last on the unchanged board
  bool operator==(const SweepFileHeader&) const = default;
};

// The header line, with its newline.
std::string SweepFileHeaderLine(const SweepFileHeader& header);

// The header of a file's first line (without its newline); none, with the reason in problem, for a
// line that is no header of this format.
std::optional<SweepFileHeader> ParseSweepFileHeader(std::string_view line, std::string& problem);

// The variable's bytes as far as the header knows them: own at plan.first to plan.last, zero
// before, as SweepOutcome::current and PlanVariations take them.
std::vector<uint8_t> HeaderBytes(const SweepFileHeader& header);

// "Setup offsets 0x10-0x1F values default", and " with pairs" for a sweep of pairs.
std::string SweepPlanText(const SweepPlan& plan);

struct SweepResumeLog {
  // The bytes of the file worth keeping: the header and every whole result line. Anything after
  // them (a line cut short) is to be cut off before results are appended.
  size_t keptBytes = 0;
  bool hasHeader = false;  // false: an empty file, or a header cut short; write the header anew
  std::vector<SweepResult> results;  // each boot once, in file order
  // The pairs are millions: of them only those that differ from their single boots (or carry a
  // message) are kept, each once, in file order; the others are marked in pairsHeld, by their place
  // in the share's list of pairs (SweepShareBoots::PairPlace), as the kept ones are too.
  std::vector<SweepPairResult> pairs;
  std::vector<bool> pairsHeld;
  size_t pairsHeldCount = 0;
};

// Reads a resume file's text for the sweep whose header line is `header`, whose boots are
// `planned`. A file of another sweep, or one with a damaged line before its last, or a result
// outside the sweep's share, is refused: an InputError naming `option`, `path` and the line.
SweepResumeLog ReadSweepResumeLog(std::string_view text, const std::string& header, const SweepShareBoots& planned,
                                  const std::string& option, const std::string& path);

}  // namespace platform
