// What a sweep says about the swept bytes: which matter, which are dead, and which collide, that
// is change the same thing as another byte does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sweep/sweep_outcome.h"

namespace platform {

struct OffsetRange {
  uint32_t first = 0;  // inclusive
  uint32_t last = 0;
  bool operator==(const OffsetRange&) const = default;
};

struct SweepCollision {
  std::string thing;
  std::vector<uint32_t> offsets;  // ascending, two or more
  bool operator==(const SweepCollision&) const = default;
};

struct SweepSummary {
  size_t boots = 0;
  // A byte matters when a boot with one of its values changed anything or could not be made.
  std::vector<uint32_t> matter;
  std::vector<OffsetRange> dead;       // every value booted as the unchanged board did
  std::vector<OffsetRange> notVaried;  // no value to boot: each value asked for was the byte's own
  std::vector<SweepVariation> failed;
  // The swept bytes that the module's mapping rows read (for a value, a condition or a count), and
  // those of them that changed nothing on their own: a board step that overwrites what the row
  // wrote, or a condition that holds only together with other bytes, leaves them so.
  std::vector<uint32_t> rowRead;
  std::vector<uint32_t> rowReadUnchanged;
  // Each thing that more than one byte changes, in the order the sweep first meets it; summed
  // things (IsSummedThing) are left out.
  std::vector<SweepCollision> collisions;
};

SweepSummary SummarizeSweep(const SweepOutcome& outcome);

// "0x10-0x1F", or "0x10" for a range of one byte.
std::string OffsetRangeText(const OffsetRange& range);

}  // namespace platform
