/*
 * Marks which bytes of a policy value equal the fill of their block's defaults, and prints values
 * with those bytes masked. The overload that takes a report finds the block, the one that takes a
 * block gathers its bytes into a value, and the one that takes a GUID does the comparison.
 */
#include "platform/report/model/policy_fill.h"

#include <fmt/format.h>

#include "platform/firmware/policy_defaults.h"

namespace platform {
namespace {

bool InNamedField(const BlockDefault& defaults, uint32_t offset) {
  for (const FieldDefault& field : defaults.fields)
    if (offset >= field.offset && offset < uint32_t{field.offset} + field.width) return true;
  return false;
}

}  // namespace

uint8_t PolicyFillMask(const EFI_GUID& guid, uint32_t offset, uint8_t width, uint64_t value) {
  const BlockDefault* const defaults = FindBlockDefault(guid);
  if (defaults == nullptr) return 0;
  uint8_t mask = 0;
  for (uint32_t i = 0; i < width && i < 8; ++i) {
    const uint32_t at = offset + i;
    // Header bytes and named fields never count as fill, even when their value happens to equal
    // it.
    if (at < ConfigBlockDataOffset || InNamedField(*defaults, at)) continue;
    if (static_cast<uint8_t>(value >> (8 * i)) == defaults->fill) mask |= static_cast<uint8_t>(1u << i);
  }
  return mask;
}

uint8_t PolicyFillMask(const PolicyBlockReport& block, uint32_t offset, uint8_t width) {
  uint64_t value = 0;
  uint8_t inside = 0;
  // inside counts the bytes really present, so a field cut off by the block's end gets no mask
  // bits for the missing ones.
  for (uint32_t i = 0; i < width && i < 8 && offset + i < block.bytes.size(); ++i, ++inside)
    value |= uint64_t{block.bytes[offset + i]} << (8 * i);
  return PolicyFillMask(block.guid, offset, inside, value);
}

uint8_t PolicyFillMask(const PolicyReport& policy, PolicyStage table, const std::string& block, uint32_t offset,
                       uint8_t width) {
  const PolicyBlockReport* const found = policy.FindBlock(table, block);
  return found == nullptr ? 0 : PolicyFillMask(*found, offset, width);
}

std::string PolicyValueText(uint32_t value, uint8_t width, uint8_t fillMask) {
  const uint8_t all = static_cast<uint8_t>((1u << width) - 1);
  if ((fillMask & all) == all) return "fill";
  std::string text = "0x";
  // Runs from the top byte down: 0x00AA04AA with mask 0b0101 hides bytes 2 and 0 and gives
  // 0x00__04__.
  for (int i = width - 1; i >= 0; --i)
    text += (fillMask >> i) & 1 ? std::string("__") : fmt::format("{:02X}", (value >> (8 * i)) & 0xFF);
  return text;
}

}  // namespace platform
