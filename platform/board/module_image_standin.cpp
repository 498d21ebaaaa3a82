// The stand-in image of a build that does not link the module's image (the fuzz build). It only
// has to look like an image's start to a tool that opens the volume: "MZ", and e_lfanew at 0x3C
// pointing past the DOS header.
#include "platform/board/module_image.h"

#include <array>

namespace platform {
namespace {

constexpr std::array<uint8_t, 0x80> StandInImage = [] {
  std::array<uint8_t, 0x80> bytes{};
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  return bytes;
}();

}  // namespace

std::span<const uint8_t> ModuleImage() { return StandInImage; }

bool ModuleImageIsLinked() { return false; }

}  // namespace platform
