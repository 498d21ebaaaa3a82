/*
 * Builds the CLI11 validators that turn away unusable option values, and separately scans a whole
 * argument list for NUL bytes. Each validator returns an empty string to accept a value and the
 * error text to refuse it. The NUL scan has no parsed options to consult, so it works out an
 * option's name from the raw arguments.
 */
#include "tools/peisim/option_checks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/board/input_error.h"

namespace peisim {
namespace {

constexpr std::array<std::string_view, 16> FlagWords = {
    "true", "false", "on", "off", "yes", "no", "enable", "disable", "1", "0", "t", "f", "y", "n", "+", "-",
};

bool IsFlagWord(std::string value) {
  // The cast matters because tolower is undefined for a negative char, which a non-ASCII byte can
  // be.
  std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(FlagWords.begin(), FlagWords.end(), value) != FlagWords.end();
}

// The option an argument belongs to: its own name in --name=value, the option before a value.
std::string OptionOf(const std::vector<std::string>& arguments, size_t index) {
  const std::string& argument = arguments[index];
  const size_t equals = argument.find('=');
  if (argument.starts_with("--") && equals != std::string::npos) return argument.substr(0, equals);
  // An option that already holds '=' has its value and cannot own this one: in {"--out=a", "b"},
  // index 1 becomes "argument 2", counted from 1.
  if (index > 0 && arguments[index - 1].starts_with("-") && arguments[index - 1].find('=') == std::string::npos)
    return arguments[index - 1];
  return "argument " + std::to_string(index + 1);
}

}  // namespace

CLI::Validator FileName() {
  return CLI::Validator(
      [](const std::string& value) {
        return value.empty() ? std::string("an empty file name names no file") : std::string();
      },
      "");
}

CLI::Validator GivenValue() {
  return CLI::Validator(
      [](const std::string& value) {
        return value.empty() ? std::string("an empty value; leave the option out for its default") : std::string();
      },
      "");
}

CLI::Validator FlagValue() {
  return CLI::Validator(
      [](const std::string& value) {
        if (IsFlagWord(value)) return std::string();
        return "'" + platform::VisibleText(value) +
               "' is not a flag value (true, false, on, off, yes, no, enable, disable, 1, 0, t, f, y, n, +, -)";
      },
      "");
}

void RefuseNulBytes(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    // The search is for a single char, since a "\0" literal would be read as an empty C string.
    if (arguments[i].find('\0') == std::string::npos) continue;
    throw platform::InputError(OptionOf(arguments, i) + ": '" + arguments[i] +
                               "' holds a NUL byte, which no command-line argument can carry");
  }
}

}  // namespace peisim
