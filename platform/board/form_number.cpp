#include "platform/board/form_number.h"

#include <fmt/format.h>

#include <string>

#include "platform/board/input_error.h"
#include "platform/text/number_text.h"

namespace platform {

namespace {

uint64_t Bounded(const ParsedNumber& parsed, std::string_view text, std::string_view what, uint64_t max,
                 std::string_view problemNote, std::string_view note, FormBound bound) {
  std::string reason;
  if (!parsed.problem.empty())
    reason = fmt::format("{} '{}' {}{}", what, text, parsed.problem, problemNote);
  else if (parsed.value > max)
    reason = fmt::format("{} {} is larger than {}", what, text, bound == FormBound::Hex ? Hex(max) : fmt::format("{}", max));
  else return parsed.value;
  if (!note.empty()) reason += fmt::format(" {}", note);
  throw InputError(reason);
}

}  // namespace

std::string_view FormTrim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

uint64_t FormNumber(std::string_view text, std::string_view what, uint64_t max, std::string_view note,
                    FormBound bound) {
  text = FormTrim(text);
  return Bounded(ParseNumber(text), text, what, max, {}, note, bound);
}

uint64_t FormRegisterValue(std::string_view text, unsigned bytes) {
  const uint64_t value = FormNumber(text, "value", UINT64_MAX);
  const uint64_t max = bytes >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * bytes)) - 1;
  if (value > max)
    throw InputError(fmt::format("value {} does not fit in {}", FormTrim(text),
                                 bytes == 1 ? std::string("a byte") : fmt::format("{} bits", 8 * bytes)));
  return value;
}

uint64_t FormSize(std::string_view text, std::string_view what, uint64_t max) {
  text = FormTrim(text);
  return Bounded(ParseSizeNumber(text), text, what, max, " (K, M or G may follow)", {}, FormBound::Hex);
}

}  // namespace platform
