/*
 * Turns text typed into a form into integers, throwing InputError for text that does not parse or
 * fit. The text is trimmed, parsed by ParseNumber or ParseSizeNumber, and handed to Bounded, which
 * returns the value or words the refusal. FormRegisterValue and FormStatus ask FormNumber for the
 * full 64-bit range and then apply their own narrower test, so that they can word that refusal
 * themselves. FormHexId reads its digits itself, because there "8086" is hex without a prefix.
 */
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
  // A parse problem is tested before the bound, since the parsed value means something only when
  // there is no problem.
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
  // A non-blank exists here, so the second search cannot fail: "  8 " has its first and last at 2,
  // which gives length 1.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

uint64_t FormNumber(std::string_view text, std::string_view what, uint64_t max, std::string_view note,
                    FormBound bound) {
  text = FormTrim(text);
  return Bounded(ParseNumber(text), text, what, max, {}, note, bound);
}

uint64_t FormRegisterValue(std::string_view text, unsigned bytes) {
  const uint64_t value = FormNumber(text, "value", UINT64_MAX);
  // Shifting a 64-bit value by 64 is undefined, hence the separate case for 8 bytes and up; 2
  // bytes give 0x10000 - 1 = 0xFFFF.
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

uint16_t FormHexId(std::string_view text, std::string_view what) {
  text = FormTrim(text);
  std::string_view digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
  // Checked after the prefix is gone, so a bare "0x" is refused as empty. Four digits at most also
  // keep the loop below within 16 bits.
  const bool hex = !digits.empty() && digits.size() <= 4 &&
                   digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  if (!hex) throw InputError(fmt::format("{} '{}' is not a hex ID of at most 4 digits (as lspci prints it: 8086, or 0x8086)", what, text));
  uint16_t value = 0;
  // Setting bit 0x20 folds upper case onto lower case: "1aF" goes 1, 26, 431 (0x1AF).
  for (const char c : digits)
    value = static_cast<uint16_t>(value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10));
  return value;
}

uint32_t FormStatus(std::string_view text, std::string_view what) {
  constexpr uint64_t ErrorBit64 = uint64_t{1} << 63;
  constexpr uint32_t ErrorBit32 = uint32_t{1} << 31;
  const uint64_t value = FormNumber(text, what, UINT64_MAX);
  // Anything that fits 32 bits passes unchanged, with or without its error bit.
  if (value <= UINT32_MAX) return static_cast<uint32_t>(value);
  // 0x800000000000000E leaves code 0xE, returned as 0x8000000E; 0x100000000 lacks bit 63 and is
  // refused.
  const uint64_t code = value & ~ErrorBit64;
  if ((value & ErrorBit64) == 0 || code >= ErrorBit32)
    throw InputError(fmt::format("{} {} is no EFI status: a status is 32 bits (0x8000000E) or the 64-bit form of one, "
                                 "the error bit 63 over a code below 0x80000000 (0x800000000000000E)",
                                 what, FormTrim(text)));
  return static_cast<uint32_t>(code) | ErrorBit32;
}

}  // namespace platform
