// Which boots a sweep makes: one per changed value of each byte in a range of one variable, and in
// a sweep of pairs also one per pair of those changes at two different bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The values each byte is set to. Default: one change per byte, 1 for a byte that is 0 and 0 for
// any other, so that every byte is both switched on and switched off by some board. All: every
// value but the byte's own. List: the values given, in their order, each once.
struct SweepValues {
  enum class Kind : uint8_t { Default, All, List };
  Kind kind = Kind::Default;
  std::vector<uint8_t> list;
  bool operator==(const SweepValues&) const = default;
};

struct SweepPlan {
  std::string variable;
  uint32_t first = 0;  // offsets, inclusive
  uint32_t last = 0;
  SweepValues values;
  // Also boot every pair of the single-byte changes at two different offsets, to find the bytes
  // that act only together (sweep_interaction.h).
  bool pairs = false;
  bool operator==(const SweepPlan&) const = default;
};

struct SweepVariation {
  uint32_t offset = 0;
  uint8_t value = 0;
  bool operator==(const SweepVariation&) const = default;
  auto operator<=>(const SweepVariation&) const = default;
};

// Two changed bytes booted together: first has the lower offset.
struct SweepPair {
  SweepVariation first;
  SweepVariation second;
  bool operator==(const SweepPair&) const = default;
  auto operator<=>(const SweepPair&) const = default;
};

// The boots of the plan by offset, then in the order of the values; a value equal to the byte's
// own is no change and is left out. current: the variable's bytes, which hold the plan's offsets.
std::vector<SweepVariation> PlanVariations(const SweepPlan& plan, std::span<const uint8_t> current);

// "default", "all" or "0x0,0x1,0x80": the values as a resume file's header records them.
std::string SweepValuesText(const SweepValues& values);

}  // namespace platform
