// Where the module's functions lie in its linked image, from the image's own symbol table (as a
// firmware build's map file gives them). Defined beside the image's bytes: by the generated
// source of a build that links the image, by the stand-in image otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The offset in the linked image of the module function of that name (as the source spells it,
// without parameters); none for a name the image lacks and in a build without the image.
std::optional<uint32_t> ModuleImageFunctionOffset(std::string_view name);

}  // namespace platform
