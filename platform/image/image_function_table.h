// The function table a build writes beside each module image it links (module.functions, by
// scripts/function_table.py): the image offset of every function by its name, as the reports name
// module functions. A comment line first, then one function a line, "0x00009350 EcCommandService".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform {

using ImageFunctionTable = std::map<std::string, uint32_t, std::less<>>;

// The table file beside an image file (the same folder, module.functions), or none when there is
// no such file. A file that is not such a table is an InputError naming it.
std::optional<ImageFunctionTable> ReadFunctionTableBeside(const std::string& imagePath);

}  // namespace platform
