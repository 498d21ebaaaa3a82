// The module's PE32 image as the default board's volume carries it. A normal build links the
// image for the target (scripts/module_image.sh) and embeds its bytes; a build without it (the
// fuzz build) carries a stand-in that only starts like an image. The simulator never runs these
// bytes: it runs the host build of the module. They are what a real firmware would run.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

std::span<const uint8_t> ModuleImage();

// True when ModuleImage() is the linked image, false for the stand-in.
bool ModuleImageIsLinked();

}  // namespace platform
