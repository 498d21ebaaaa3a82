// Bad input from a person: a scenario file, a --set option, a firmware file. The message names
// the file, line or option; the command line prints it and exits with status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class InputError : public std::runtime_error {
 public:
  explicit InputError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
