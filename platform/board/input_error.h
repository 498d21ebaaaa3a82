// Bad input from a person: a scenario file, a --set option, a firmware file. The message names
// the file, line or option; the command line prints it and exits with status 2.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Text as a one-line message can show it: control characters (a NUL from a caller that builds
// arguments in memory, a newline or an escape sequence in a file name) become \xHH. A backslash
// stays as it is, so text that has passed through once passes through again unchanged, as when a
// caller puts its own location in front of a message.
inline std::string VisibleText(std::string_view text) {
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      visible += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    visible += escaped;
  }
  return visible;
}

// The message is kept in visible form: what() ends at the first NUL, so a NUL inside a quoted
// value would otherwise cut the message short.
class InputError : public std::runtime_error {
 public:
  explicit InputError(std::string_view message) : std::runtime_error(VisibleText(message)) {}
};

}  // namespace platform
