// Reading a file a person hands the board (a scenario, a variable of a variable directory): only
// a regular file, opened so that a FIFO or a terminal cannot block the read, and never more than
// the limit, even when the file grows while it is read. Every refusal is an InputError that says
// "<what> '<path>': <cause>".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The file's bytes. limitText says the limit in words ("the 16 MiB a scenario may have").
std::string ReadInputFile(const std::string& path, std::string_view what, size_t limit, std::string_view limitText);

}  // namespace platform
