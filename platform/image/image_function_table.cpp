/*
 * Parses the table line by line, passing over empty lines and those starting with '#'; the first
 * malformed line ends the whole read with an InputError.
 */
#include "platform/image/image_function_table.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <fstream>

#include "platform/board/input_error.h"

namespace platform {

std::optional<ImageFunctionTable> ReadFunctionTableBeside(const std::string& imagePath) {
  const std::filesystem::path path = std::filesystem::path(imagePath).parent_path() / "module.functions";
  std::ifstream in(path);
  if (!in) return std::nullopt;
  ImageFunctionTable table;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line.front() == '#') continue;
    uint32_t offset = 0;
    const size_t space = line.find(' ');
    const bool hex = line.starts_with("0x") && space != std::string::npos && space > 2;
    // The digits must run right up to the space: "0x93G0 Name" is refused because parsing stops at
    // the G.
    const auto parsed = hex ? std::from_chars(line.data() + 2, line.data() + space, offset, 16) : std::from_chars_result{};
    if (!hex || parsed.ec != std::errc() || parsed.ptr != line.data() + space || space + 1 >= line.size())
      throw InputError(fmt::format("function table '{}' line {}: not 'OFFSET NAME' ('{}')", VisibleText(path.string()), number,
                                   VisibleText(line)));
    // The name is the whole rest of the line, and a name listed twice keeps its first offset.
    table.emplace(line.substr(space + 1), offset);
  }
  return table;
}

}  // namespace platform
