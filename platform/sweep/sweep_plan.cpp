/*
 * Expands a sweep plan into the single-byte changes to boot, and renders the plan's choice of
 * values as text.
 */
#include "platform/sweep/sweep_plan.h"

#include <array>

#include "platform/text/number_text.h"

namespace platform {

std::vector<SweepVariation> PlanVariations(const SweepPlan& plan, std::span<const uint8_t> current) {
  std::vector<SweepVariation> variations;
  // The counter has 64 bits so that a last of 0xFFFFFFFF still ends the loop; offsets past the end
  // of current yield nothing.
  for (uint64_t offset = plan.first; offset <= plan.last && offset < current.size(); ++offset) {
    const uint8_t own = current[offset];
    const auto add = [&](unsigned value) {
      if (value != own) variations.push_back({static_cast<uint32_t>(offset), static_cast<uint8_t>(value)});
    };
    switch (plan.values.kind) {
      case SweepValues::Kind::Default: add(own == 0 ? 1 : 0); break;
      case SweepValues::Kind::All:
        for (unsigned value = 0; value <= 0xFF; ++value) add(value);
        break;
      case SweepValues::Kind::List: {
        // Marks values already handled, so a repeat is dropped at its later place: for a byte that
        // is 0, the list 1,0,1 yields the value 1 once.
        std::array<bool, 0x100> listed{};
        for (const uint8_t value : plan.values.list) {
          if (!listed[value]) add(value);
          listed[value] = true;
        }
        break;
      }
    }
  }
  return variations;
}

std::string SweepValuesText(const SweepValues& values) {
  if (values.kind == SweepValues::Kind::Default) return "default";
  if (values.kind == SweepValues::Kind::All) return "all";
  std::string text;
  for (const uint8_t value : values.list) text += (text.empty() ? "" : ",") + Hex(value);
  return text;
}

}  // namespace platform
