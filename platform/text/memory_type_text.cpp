#include "platform/text/memory_type_text.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/text/number_text.h"

namespace platform {

namespace {

struct MemoryTypeEntry {
  const char* name;
  uint32_t code;
};

constexpr MemoryTypeEntry MemoryTypes[] = {{"UC", 0}, {"WC", 1}, {"WT", 4}, {"WP", 5}, {"WB", 6}};

// Only text is folded to upper case, so the names in the table must be upper case themselves.
bool SameLetters(std::string_view text, const char* name) {
  const std::string_view expected(name);
  if (text.size() != expected.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != expected[i]) return false;
  }
  return true;
}

}  // namespace

std::string CacheTypeName(std::optional<uint32_t> type) {
  if (!type) return "undefined";
  for (const MemoryTypeEntry& entry : MemoryTypes) {
    if (entry.code == *type) return entry.name;
  }
  return fmt::format("reserved ({})", *type);
}

std::optional<uint32_t> ParseMemoryType(std::string_view text) {
  for (const MemoryTypeEntry& entry : MemoryTypes) {
    if (SameLetters(text, entry.name)) return entry.code;
  }
  const ParsedNumber number = ParseNumber(text);
  if (!number.problem.empty()) return std::nullopt;
  // The comparison is made in 64 bits: 0x100000006 is not cut down to 6 and taken for WB.
  for (const MemoryTypeEntry& entry : MemoryTypes) {
    if (entry.code == number.value) return entry.code;
  }
  return std::nullopt;
}

std::string CacheRangeText(uint64_t base, uint64_t length, std::optional<uint32_t> type) {
  return fmt::format("[{}, +{}) {}", Hex(base), Hex(length), CacheTypeName(type));
}

}  // namespace platform
