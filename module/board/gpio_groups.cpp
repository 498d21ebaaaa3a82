#include "module/board/gpio_groups.h"

#include "module/board/gpio_group_tables.h"
#include "module/board/pch_identity.h"

namespace {

template <size_t N>
constexpr GpioGroupTableView View(const GpioGroupInfo (&groups)[N]) {
  return {groups, N};
}

uint32_t FirstGroupValue() { return static_cast<uint32_t>(GpioChipsetCode()) << 8; }

}  // namespace

GpioGroupTableView GpioGroupTable() {
  if (PchIsFamily4D80()) return View(gpio_tables::Family4D80);
  if (PchIsSeries3()) return View(gpio_tables::Series3);
  return View(gpio_tables::Other);
}

const GpioGroupInfo* GroupInfo(uint32_t group) {
  const GpioGroupTableView table = GpioGroupTable();
  return GroupIndex(group) < table.Count ? &table.Groups[GroupIndex(group)] : nullptr;
}

uint32_t PadsInGroup(uint32_t group) {
  const GpioGroupInfo* info = GroupInfo(group);
  return info != nullptr ? info->PadCount : 0;
}

// With chipset code 7 and 12 groups this gives 0x70B.
uint32_t LastGroupValue() { return FirstGroupValue() | (GpioGroupTable().Count - 1); }

BOOLEAN GroupAndRegisterValid(uint32_t group, uint32_t registerIndex) {
  const GpioGroupTableView table = GpioGroupTable();
  const uint32_t first = FirstGroupValue();
  if (group < first || group > (first | (table.Count - 1)) || GroupIndex(group) >= table.Count) return FALSE;
  // A register holds 32 pads: with 24 pads only index 0 passes, with 33 also index 1.
  return registerIndex <= (static_cast<uint32_t>(table.Groups[GroupIndex(group)].PadCount) - 1) >> 5 ? TRUE : FALSE;
}

BOOLEAN PadValid(PadRef pad) {
  if (PadChipsetCode(pad) != GpioChipsetCode()) return FALSE;
  const GpioGroupInfo* info = GroupInfo(PadGroup(pad));
  return info != nullptr && PadNumber(pad) < info->PadCount ? TRUE : FALSE;
}
