/*
 * Compares two images of a block byte by byte and groups the differing bytes into fields.
 * ChangedFields handles the named fields of the layout first, then the remaining changed bytes
 * dword by dword, and sorts the result at the end; BlockFieldLayout supplies that layout and
 * FieldValue reads a field's value from either image.
 */
#include "platform/report/model/policy_fields.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint32_t DwordBytes = 4;

}  // namespace

std::vector<PolicyField> ChangedFields(std::span<const uint8_t> before, std::span<const uint8_t> after,
                                       std::span<const FieldDefault> layout) {
  const uint32_t length = static_cast<uint32_t>(std::min(before.size(), after.size()));
  std::vector<bool> changed(length);
  for (uint32_t i = 0; i < length; ++i) changed[i] = before[i] != after[i];

  std::vector<PolicyField> fields;
  std::vector<bool> named(length);
  for (const FieldDefault& entry : layout) {
    if (entry.offset + entry.width > length) continue;
    bool differs = false;
    for (uint32_t i = entry.offset; i < entry.offset + entry.width; ++i) {
      differs = differs || changed[i];
      // Marked even when the field is unchanged, so that no unit built below can overlap it.
      named[i] = true;
    }
    if (differs) fields.push_back({entry.offset, entry.width});
  }

  for (uint32_t dword = 0; dword < length; dword += DwordBytes) {
    uint32_t first = UINT32_MAX, last = 0;
    for (uint32_t i = dword; i < dword + DwordBytes && i < length; ++i) {
      if (!changed[i] || named[i]) continue;
      first = std::min(first, i);
      last = i;
    }
    if (first == UINT32_MAX) continue;

    PolicyField unit{dword, 4};
    // With bytes 6 and 7 changed, 6 / 2 equals 7 / 2 and the unit is the word at 6; with 5 and 6
    // the halves differ (2 and 3), so the dword at 4 stays.
    if (first == last) unit = {first, 1};
    else if (first / 2 == last / 2) unit = {first & ~1u, 2};

    bool fits = unit.offset + unit.width <= length;
    for (uint32_t i = unit.offset; fits && i < unit.offset + unit.width; ++i) fits = !named[i];
    if (fits) {
      fields.push_back(unit);
      continue;
    }
    for (uint32_t i = first; i <= last; ++i)
      if (changed[i] && !named[i]) fields.push_back({i, 1});
  }

  // Named fields were added in layout order and ahead of the others, so the order by offset is
  // only made here.
  std::sort(fields.begin(), fields.end(),
            [](const PolicyField& a, const PolicyField& b) { return a.offset < b.offset; });
  return fields;
}

std::span<const FieldDefault> BlockFieldLayout(const EFI_GUID& guid) {
  const BlockDefault* const entry = FindBlockDefault(guid);
  return entry != nullptr ? entry->fields : std::span<const FieldDefault>{};
}

uint32_t FieldValue(std::span<const uint8_t> bytes, uint32_t offset, uint8_t width) {
  uint32_t value = 0;
  for (uint8_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

}  // namespace platform
