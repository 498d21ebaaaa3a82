#include "tools/peisim/sweep_arguments.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "platform/board/input_error.h"
#include "platform/text/number_text.h"

namespace peisim {
namespace {

// The limit is inclusive and must fit the type the caller casts to, here 0xFF for uint8_t and
// UINT32_MAX for uint32_t, or the cast would silently drop high bits.
uint64_t Number(const char* option, const std::string& whole, std::string_view part, uint64_t limit,
                const char* what) {
  const platform::ParsedNumber number = platform::ParseNumber(part);
  if (!number.problem.empty())
    throw platform::InputError(fmt::format("{} '{}': '{}' {}", option, whole, part, number.problem));
  if (number.value > limit)
    throw platform::InputError(fmt::format("{} '{}': {} is past {} ({})", option, whole, part, what, platform::Hex(limit)));
  return number.value;
}

}  // namespace

OffsetArgument ParseOffsetsArgument(const std::string& text) {
  constexpr const char* Option = "--offsets";
  const size_t dash = text.find('-');
  const std::string_view all(text);
  // Without a dash, substr takes the whole text, so "16" gives 16 for both ends.
  const std::string_view firstText = all.substr(0, dash);
  const std::string_view lastText = dash == std::string::npos ? firstText : all.substr(dash + 1);
  OffsetArgument offsets;
  offsets.first = static_cast<uint32_t>(Number(Option, text, firstText, UINT32_MAX, "the largest offset"));
  offsets.last = static_cast<uint32_t>(Number(Option, text, lastText, UINT32_MAX, "the largest offset"));
  if (offsets.last < offsets.first)
    throw platform::InputError(fmt::format("{} '{}': the range ends before it starts (write it A-B with A <= B)", Option, text));
  return offsets;
}

platform::SweepValues ParseValuesArgument(const std::string& text) {
  constexpr const char* Option = "--values";
  platform::SweepValues values;
  if (text == "all") {
    values.kind = platform::SweepValues::Kind::All;
    return values;
  }
  values.kind = platform::SweepValues::Kind::List;
  const std::string_view all(text);
  for (size_t start = 0;;) {
    const size_t comma = all.find(',', start);
    const std::string_view item = all.substr(start, comma == std::string::npos ? std::string_view::npos : comma - start);
    // Also catches a trailing comma: for "1," start becomes 2, the text's length, where substr is
    // still valid and yields an empty item.
    if (item.empty())
      throw platform::InputError(fmt::format("{} '{}': an empty value (write byte values with commas between, or all)", Option, text));
    const auto value = static_cast<uint8_t>(Number(Option, text, item, 0xFF, "a byte's largest value"));
    // Compared as numbers, not as text, so "1,0x1" leaves one entry; the others keep the order
    // they were written in.
    if (std::find(values.list.begin(), values.list.end(), value) == values.list.end()) values.list.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

platform::SweepShare ParseShardArgument(const std::string& text) {
  constexpr const char* Option = "--shard";
  const size_t slash = text.find('/');
  if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos)
    throw platform::InputError(fmt::format("{} '{}': write it K/N, share K of N shares (1/4 to 4/4 for four)", Option, text));
  const std::string_view all(text);
  const auto index = Number(Option, text, all.substr(0, slash), UINT32_MAX, "the largest share");
  const auto count = Number(Option, text, all.substr(slash + 1), UINT32_MAX, "the largest share count");
  if (count == 0) throw platform::InputError(fmt::format("{} '{}': N is the number of shares, at least 1", Option, text));
  if (index < 1 || index > count)
    throw platform::InputError(fmt::format("{} '{}': K must be from 1 to N ({}), the share K of N shares", Option, text, count));
  return {static_cast<uint32_t>(index), static_cast<uint32_t>(count)};
}

}  // namespace peisim
